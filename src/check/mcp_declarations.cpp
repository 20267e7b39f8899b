// package.json#vrin.mcp: manifest patterns that must match something, and
// server declarations whose ids stay unique after normalization and whose
// tool policies hold exact tool names (include may also hold '*'), and the
// MCP policy those declarations grant.

#include "check/mcp_declarations.h"

#include <array>
#include <set>
#include <string>

#include "check/findings.h"
#include "check/resource_patterns.h"
#include "check/section_steps.h"
#include "check/server_id.h"
#include "text/unicode.h"

namespace check {

namespace {

// Every finding in this file is located at package.json; the position inside it is carried in the
// message text.
constexpr std::string_view kAt = "package.json";

// The keys accepted at each level by report_unknown_fields: vrin.mcp, a server entry, and a
// server's tools; each list is written in ascending order.
constexpr std::array<std::string_view, 2> kMcpFields = {"manifests", "servers"};
constexpr std::array<std::string_view, 3> kServerFields = {"id", "required", "tools"};
constexpr std::array<std::string_view, 2> kToolsFields = {"exclude", "include"};

constexpr FindingRow kMcpNotObject{"vrin.mcp_invalid", "package.json#vrin.mcp must be an object",
                                   "remove mcp for no access, or use manifests and servers"};
constexpr FindingRow kMcpUnknownField =
    kMcpNotObject.variant("{} contains unknown field '{}'", "use only manifests and servers");
constexpr FindingRow kManifestsNotArray = kMcpNotObject.variant(
    "package.json#vrin.mcp.manifests must be an array of strings", "use a list of relative manifest paths");
constexpr FindingRow kManifestBlank =
    kMcpNotObject.variant("package.json#vrin.mcp.manifests[{}] must be a non-empty string",
                          "remove the entry or provide a relative manifest path");
constexpr FindingRow kManifestDuplicate = kMcpNotObject.variant(
    "package.json#vrin.mcp.manifests contains duplicate entry '{}'", "remove duplicate MCP manifest declarations");
constexpr FindingRow kManifestInvalid{"vrin.mcp_manifest_invalid", "{}",
                                      "use manifest paths relative to the recipe directory"};
constexpr FindingRow kManifestMissing{"vrin.mcp_manifest_missing", "MCP manifest pattern '{}' matched no files",
                                      "add the manifest file or update package.json#vrin.mcp"};
constexpr FindingRow kServersNotArray =
    kMcpNotObject.variant("package.json#vrin.mcp.servers must be an array", "use a list of MCP server declarations");
constexpr FindingRow kServerNotObject =
    kMcpNotObject.variant("{} must be an object", "remove the entry or make it a server declaration");
constexpr FindingRow kServerUnknownField =
    kMcpNotObject.variant("{} contains unknown field '{}'", "use only id, required, and tools");
constexpr FindingRow kServerIdBlank =
    kMcpNotObject.variant("{}.id must be a non-empty string", "give the server a non-empty identifier");
constexpr FindingRow kServerIdDuplicate =
    kMcpNotObject.variant("package.json#vrin.mcp contains duplicate server id '{}'", "remove the duplicate server");
constexpr FindingRow kServerIdCollides =
    kMcpNotObject.variant("package.json#vrin.mcp server id '{}' collides after normalization",
                          "use server ids that remain unique after normalization");
constexpr FindingRow kRequiredNotBool =
    kMcpNotObject.variant("{}.required must be boolean", "remove required or set it to a boolean value");
constexpr FindingRow kToolsNotObject =
    kMcpNotObject.variant("{}.tools must be an object", "remove tools for no access, or declare a tool policy");
constexpr FindingRow kToolsUnknownField =
    kMcpNotObject.variant("{}.tools contains unknown field '{}'", "use only include and exclude");
constexpr FindingRow kSelectorsNotArray =
    kMcpNotObject.variant("{} must be an array of strings", "use a list containing only non-empty strings");
constexpr FindingRow kSelectorBlank = kMcpNotObject.variant("{}[{}] must be a non-empty string",
                                                            "remove the entry or replace it with a non-empty string");
constexpr FindingRow kSelectorDuplicate =
    kMcpNotObject.variant("{} contains duplicate entry '{}'", "remove duplicate entries");
constexpr FindingRow kIncludeNotExact{"vrin.mcp_selector_invalid", "{} entry '{}' must be an exact tool name or '*'",
                                      ""};
constexpr FindingRow kExcludeNotExact = kIncludeNotExact.variant("{} entry '{}' must be an exact tool name", "");

// Entries are trimmed before comparison, so "a.json" and " a.json" count as duplicates. A repeat
// is reported once per extra occurrence and is not validated again. Only a pattern that
// validate_resource_pattern accepts is expanded, and a pattern that matches nothing gives
// kManifestMissing.
void check_manifests(const json::JsonValue& manifests, CheckContext& ctx) {
  if (report_wrong_kind(ctx, kManifestsNotArray, kAt, manifests, ValueKind::array)) return;
  std::set<std::string> seen;
  const auto& items = manifests.as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (report_wrong_kind(ctx, kManifestBlank, kAt, items[i], ValueKind::non_blank_string, {std::to_string(i)})) {
      continue;
    }
    const std::string m(text::trim_unicode_whitespace(items[i].as_string()));
    if (!seen.insert(m).second) {
      push_finding(ctx, kManifestDuplicate, kAt, {m});
      continue;
    }
    if (auto problem = validate_resource_pattern(m)) {
      // The problem text returned by validate_resource_pattern becomes the whole message, since
      // this row's message is just {}.
      push_finding(ctx, kManifestInvalid, kAt, {*problem});
    } else if (expand_resource_pattern(ctx, m).empty()) {
      push_finding(ctx, kManifestMissing, kAt, {m});
    }
  }
}

void check_selector_list(const json::JsonValue& list, const std::string& server_at, const std::string& field,
                         CheckContext& ctx) {
  // The label names the list, such as package.json#vrin.mcp.servers[0].tools.include, and prefixes
  // every finding for it.
  const std::string label = server_at + ".tools." + field;
  if (report_wrong_kind(ctx, kSelectorsNotArray, kAt, list, ValueKind::array, {label})) return;
  const auto& items = list.as_array();
  std::set<std::string> seen;
  // First pass: report blank or non-string entries, and trimmed duplicates; a duplicate is
  // reported but not skipped by the second pass.
  for (std::size_t j = 0; j < items.size(); ++j) {
    if (report_wrong_kind(ctx, kSelectorBlank, kAt, items[j], ValueKind::non_blank_string,
                          {label, std::to_string(j)})) {
      continue;
    }
    std::string s(text::trim_unicode_whitespace(items[j].as_string()));
    if (!seen.insert(s).second) {
      push_finding(ctx, kSelectorDuplicate, kAt, {label, s});
    }
  }
  // A blank string has been reported above and is refused here as well.
  const bool is_include = field == "include";
  for (const auto& item : items) {
    if (!item.is_string()) continue;
    std::string_view s = text::trim_unicode_whitespace(item.as_string());
    // Exact means non-empty after trimming and free of '*'. A lone "*" is accepted only in
    // include, so "*" in exclude and partial patterns such as "read_*" in either list each give a
    // finding for every occurrence.
    const bool exact = !s.empty() && s.find('*') == std::string_view::npos;
    if (exact || (is_include && s == "*")) continue;
    push_finding(ctx, is_include ? kIncludeNotExact : kExcludeNotExact, kAt, {label, s});
  }
}

// ids catches exact repeats after trimming; normalized_ids catches different ids that normalize
// alike. A repeated id lands in both sets, so it gives kServerIdDuplicate and kServerIdCollides
// together, while distinct ids that collide give only the latter.
void check_servers(const json::JsonValue& servers, CheckContext& ctx) {
  if (report_wrong_kind(ctx, kServersNotArray, kAt, servers, ValueKind::array)) return;
  std::set<std::string> ids;
  std::set<std::string> normalized_ids;
  const auto& items = servers.as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string at = "package.json#vrin.mcp.servers[" + std::to_string(i) + "]";
    const auto& item = items[i];
    if (report_wrong_kind(ctx, kServerNotObject, kAt, item, ValueKind::object, {at})) continue;
    report_unknown_fields(ctx, kServerUnknownField, kAt, item.as_object(), kServerFields, at);
    const auto* id = item.find("id");
    // A missing, non-string or blank id is reported, and the id checks are skipped, but the rest
    // of the entry is still checked.
    if (!report_missing_or_wrong_kind(ctx, kServerIdBlank, kAt, id, ValueKind::non_blank_string, {at})) {
      const std::string t(text::trim_unicode_whitespace(id->as_string()));
      if (!ids.insert(t).second) {
        push_finding(ctx, kServerIdDuplicate, kAt, {t});
      }
      if (!normalized_ids.insert(normalize_server_id(t)).second) {
        push_finding(ctx, kServerIdCollides, kAt, {t});
      }
    }
    report_wrong_kind(ctx, kRequiredNotBool, kAt, item.find("required"), ValueKind::boolean, {at});
    const auto* tools = item.find("tools");
    // An absent tools key, or a non-object one (reported), ends the checks for this server; the
    // loop moves on to the next entry.
    if (tools == nullptr || report_wrong_kind(ctx, kToolsNotObject, kAt, *tools, ValueKind::object, {at})) continue;
    report_unknown_fields(ctx, kToolsUnknownField, kAt, tools->as_object(), kToolsFields, at);
    for (const char* field : {"include", "exclude"}) {
      if (const auto* list = tools->find(field)) check_selector_list(*list, at, field, ctx);
    }
  }
}

// The array's string items, trimmed, without the ones empty after trimming.
std::set<std::string> collect_non_empty_trimmed_strings(const json::JsonArray& items) {
  std::set<std::string> out;
  for (const auto& item : items) {
    if (!item.is_string()) continue;
    auto trimmed = text::trim_unicode_whitespace(item.as_string());
    if (!trimmed.empty()) out.emplace(trimmed);
  }
  return out;
}

}  // namespace

// A non-object mcp gets one finding and stops; unknown keys are reported, but manifests and
// servers are still checked when present.
void check_mcp_declarations(const json::JsonValue& mcp, CheckContext& ctx) {
  if (report_wrong_kind(ctx, kMcpNotObject, kAt, mcp, ValueKind::object)) return;
  report_unknown_fields(ctx, kMcpUnknownField, kAt, mcp.as_object(), kMcpFields, "package.json#vrin.mcp");
  if (const auto* manifests = mcp.find("manifests")) check_manifests(*manifests, ctx);
  if (const auto* servers = mcp.find("servers")) check_servers(*servers, ctx);
}

std::optional<McpPolicy> build_mcp_policy(const PackageFacts& facts) {
  // nullopt when the vrin section is not an object, or when servers is missing or not an array;
  // otherwise the result is a policy, which may be empty.
  if (facts.section_object() == nullptr) return std::nullopt;
  const auto* mcp = facts.section->find("mcp");
  const auto* servers = mcp == nullptr ? nullptr : mcp->find("servers");
  if (servers == nullptr || !servers->is_array()) return std::nullopt;
  McpPolicy policy;
  for (const auto& item : servers->as_array()) {
    const auto* id = item.find("id");
    // Servers without a non-blank string id are left out of the policy, since there is no key to
    // file them under.
    if (id == nullptr || !is_non_blank_string(*id)) continue;
    McpServerPolicy server;
    if (const auto* tools = item.find("tools")) {
      // include and exclude stay nullopt unless their value is an array, so an array with no
      // usable strings gives an empty set rather than nullopt.
      if (const auto* include = tools->find("include"); include && include->is_array()) {
        server.include = collect_non_empty_trimmed_strings(include->as_array());
      }
      if (const auto* exclude = tools->find("exclude"); exclude && exclude->is_array()) {
        server.exclude = collect_non_empty_trimmed_strings(exclude->as_array());
      }
    }
    // The key is trimmed and then normalized, the same way check_servers detects collisions;
    // insert_or_assign replaces an earlier entry with the same normalized key.
    policy.insert_or_assign(normalize_server_id(text::trim_unicode_whitespace(id->as_string())), std::move(server));
  }
  return policy;
}

}  // namespace check
