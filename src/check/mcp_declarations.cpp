// package.json#vrin.mcp: manifest patterns that must match something, and
// server declarations whose ids stay unique after normalization and whose
// tool policies hold exact tool names (include may also hold '*').

#include <set>
#include <string>

#include "check/resource_patterns.h"
#include "check/section_steps.h"
#include "check/server_id.h"
#include "text/unicode.h"

namespace check {

namespace {

void push_mcp(CheckContext& ctx, std::string message, std::string help) {
  push_package_finding(ctx, "vrin.mcp_invalid", std::move(message), std::move(help));
}

bool is_non_blank_string(const json::JsonValue& v) { return v.is_string() && !text::is_blank(v.as_string()); }

void check_manifests(const json::JsonValue& manifests, CheckContext& ctx) {
  if (!manifests.is_array()) {
    push_mcp(ctx, "package.json#vrin.mcp.manifests must be an array of strings",
             "use a list of relative manifest paths");
    return;
  }
  std::set<std::string> seen;
  const auto& items = manifests.as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!is_non_blank_string(items[i])) {
      push_mcp(ctx, "package.json#vrin.mcp.manifests[" + std::to_string(i) + "] must be a non-empty string",
               "remove the entry or provide a relative manifest path");
      continue;
    }
    const std::string m(text::trim_unicode_whitespace(items[i].as_string()));
    if (!seen.insert(m).second) {
      push_mcp(ctx, "package.json#vrin.mcp.manifests contains duplicate entry '" + m + "'",
               "remove duplicate MCP manifest declarations");
      continue;
    }
    if (auto problem = validate_resource_pattern(m)) {
      push_package_finding(ctx, "vrin.mcp_manifest_invalid", std::move(*problem),
                           "use manifest paths relative to the recipe directory");
    } else if (expand_resource_pattern(ctx, m).empty()) {
      push_package_finding(ctx, "vrin.mcp_manifest_missing", "MCP manifest pattern '" + m + "' matched no files",
                           "add the manifest file or update package.json#vrin.mcp");
    }
  }
}

void check_selector_list(const json::JsonValue& list, const std::string& server_at, const std::string& field,
                         CheckContext& ctx) {
  const std::string label = server_at + ".tools." + field;
  if (!list.is_array()) {
    push_mcp(ctx, label + " must be an array of strings", "use a list containing only non-empty strings");
    return;
  }
  const auto& items = list.as_array();
  std::set<std::string> seen;
  for (std::size_t j = 0; j < items.size(); ++j) {
    if (!is_non_blank_string(items[j])) {
      push_mcp(ctx, label + "[" + std::to_string(j) + "] must be a non-empty string",
               "remove the entry or replace it with a non-empty string");
      continue;
    }
    std::string s(text::trim_unicode_whitespace(items[j].as_string()));
    if (!seen.insert(s).second) {
      push_mcp(ctx, label + " contains duplicate entry '" + s + "'", "remove duplicate entries");
    }
  }
  // A blank string has been reported above and is refused here as well.
  const bool is_include = field == "include";
  for (const auto& item : items) {
    if (!item.is_string()) continue;
    std::string_view s = text::trim_unicode_whitespace(item.as_string());
    const bool exact = !s.empty() && s.find('*') == std::string_view::npos;
    if (exact || (is_include && s == "*")) continue;
    push_package_finding(ctx, "vrin.mcp_selector_invalid",
                         label + " entry '" + std::string(s) + "' must be " +
                             (is_include ? "an exact tool name or '*'" : "an exact tool name"),
                         std::nullopt);
  }
}

void check_servers(const json::JsonValue& servers, CheckContext& ctx) {
  if (!servers.is_array()) {
    push_mcp(ctx, "package.json#vrin.mcp.servers must be an array", "use a list of MCP server declarations");
    return;
  }
  std::set<std::string> ids;
  std::set<std::string> normalized_ids;
  const auto& items = servers.as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string at = "package.json#vrin.mcp.servers[" + std::to_string(i) + "]";
    const auto& item = items[i];
    if (!item.is_object()) {
      push_mcp(ctx, at + " must be an object", "remove the entry or make it a server declaration");
      continue;
    }
    for (const auto& [key, value] : item.as_object()) {
      if (key == "id" || key == "required" || key == "tools") continue;
      push_mcp(ctx, at + " contains unknown field '" + key + "'", "use only id, required, and tools");
    }
    const auto* id = item.find("id");
    if (id == nullptr || !is_non_blank_string(*id)) {
      push_mcp(ctx, at + ".id must be a non-empty string", "give the server a non-empty identifier");
    } else {
      const std::string t(text::trim_unicode_whitespace(id->as_string()));
      if (!ids.insert(t).second) {
        push_mcp(ctx, "package.json#vrin.mcp contains duplicate server id '" + t + "'", "remove the duplicate server");
      }
      if (!normalized_ids.insert(normalize_server_id(t)).second) {
        push_mcp(ctx, "package.json#vrin.mcp server id '" + t + "' collides after normalization",
                 "use server ids that remain unique after normalization");
      }
    }
    if (const auto* required = item.find("required"); required && !required->is_bool()) {
      push_mcp(ctx, at + ".required must be boolean", "remove required or set it to a boolean value");
    }
    const auto* tools = item.find("tools");
    if (tools == nullptr) continue;
    if (!tools->is_object()) {
      push_mcp(ctx, at + ".tools must be an object", "remove tools for no access, or declare a tool policy");
      continue;
    }
    for (const auto& [key, value] : tools->as_object()) {
      if (key == "include" || key == "exclude") continue;
      push_mcp(ctx, at + ".tools contains unknown field '" + key + "'", "use only include and exclude");
    }
    for (const char* field : {"include", "exclude"}) {
      if (const auto* list = tools->find(field)) check_selector_list(*list, at, field, ctx);
    }
  }
}

}  // namespace

void check_mcp_declarations(const json::JsonValue& mcp, CheckContext& ctx) {
  if (!mcp.is_object()) {
    push_mcp(ctx, "package.json#vrin.mcp must be an object", "remove mcp for no access, or use manifests and servers");
    return;
  }
  for (const auto& [key, value] : mcp.as_object()) {
    if (key == "manifests" || key == "servers") continue;
    push_mcp(ctx, "package.json#vrin.mcp contains unknown field '" + key + "'", "use only manifests and servers");
  }
  if (const auto* manifests = mcp.find("manifests")) check_manifests(*manifests, ctx);
  if (const auto* servers = mcp.find("servers")) check_servers(*servers, ctx);
}

}  // namespace check
