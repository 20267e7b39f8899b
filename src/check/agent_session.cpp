// The fields of an agent file after its model settings: session and its
// sub-mappings (one rule table each), the tools, skills and subagents lists,
// the agent's own MCP selection, and system_instructions. Each field reports
// its problems and the next field is checked whatever it found.

#include "check/agent_session.h"

#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "check/agent_file.h"
#include "check/server_id.h"
#include "text/unicode.h"

namespace check {

namespace {

// Integer settings of an agent file are taken as double-precision values and
// stay within the range in which a double holds every whole number exactly.
constexpr double kMaxSessionInteger = 9007199254740991.0;

// A session integer key paired with the least value it may take; check_session_object reports
// values below it. For example, timeout_ms has minimum 1, so 0 is reported while max_retries
// accepts 0.
struct IntegerMinimum {
  std::string_view key;
  int minimum;  // 0 or 1
};

// One sub-mapping of session: its qualified name, its allowed keys (in help
// order), and which of them hold booleans and which integers.
struct SessionFieldRules {
  // Used to build finding codes and messages such as "agent.session.retry_invalid", and as the
  // prefix of each nested key, e.g. "session.retry.enabled".
  std::string_view qualified_name;
  // Every key outside this list is reported as unknown, and the same list is passed to
  // supported_fields_help as the help text.
  std::span<const std::string_view> allowed;
  // Keys that, when present, must hold a JSON boolean; absent keys are not reported.
  std::span<const std::string_view> booleans;
  // Keys that, when present, must hold a whole number between their minimum and
  // kMaxSessionInteger.
  std::span<const IntegerMinimum> integers;
};

// provider is accepted here, so the unknown-key pass skips it; its contents are checked separately
// with kRetryProviderRules.
constexpr std::array<std::string_view, 4> kRetryKeys{"enabled", "max_retries", "base_delay_ms", "provider"};
constexpr std::array<std::string_view, 1> kRetryBooleans{"enabled"};
constexpr std::array<IntegerMinimum, 2> kRetryIntegers{{{"max_retries", 0}, {"base_delay_ms", 0}}};
constexpr std::array<std::string_view, 3> kRetryProviderKeys{"timeout_ms", "max_retries", "max_retry_delay_ms"};
constexpr std::array<IntegerMinimum, 3> kRetryProviderIntegers{
    {{"timeout_ms", 1}, {"max_retries", 0}, {"max_retry_delay_ms", 0}}};
constexpr std::array<std::string_view, 3> kCompactionKeys{"enabled", "reserve_tokens", "keep_recent_tokens"};
constexpr std::array<std::string_view, 1> kCompactionBooleans{"enabled"};
constexpr std::array<IntegerMinimum, 2> kCompactionIntegers{{{"reserve_tokens", 0}, {"keep_recent_tokens", 0}}};
constexpr std::array<std::string_view, 2> kImagesKeys{"auto_resize", "block_images"};

constexpr SessionFieldRules kRetryRules{"session.retry", kRetryKeys, kRetryBooleans, kRetryIntegers};
// The provider sub-mapping has no boolean keys, so it gets an empty span.
constexpr SessionFieldRules kRetryProviderRules{"session.retry.provider", kRetryProviderKeys, {},
                                                kRetryProviderIntegers};
constexpr SessionFieldRules kCompactionRules{"session.compaction", kCompactionKeys, kCompactionBooleans,
                                             kCompactionIntegers};
// The allowed keys are also the boolean keys, so both auto_resize and block_images must be
// booleans whenever present.
constexpr SessionFieldRules kImagesRules{"session.images", kImagesKeys, kImagesKeys, {}};

// Keys allowed directly under session. Retry, compaction and images are checked further through
// their rule tables.
constexpr std::array<std::string_view, 6> kSessionFields{"steering_mode", "follow_up_mode", "tool_execution",
                                                         "retry",         "compaction",     "images"};
// Tools the session generates itself; an agent may not list them.
constexpr std::array<std::string_view, 1> kSessionGeneratedTools{"agent"};
// check_server_entries reads the selectors in this order. It also uses this table to tell unknown
// keys from known ones.
constexpr std::array<std::string_view, 4> kMcpSelectorFields{"include", "exclude", "defer", "eager"};

// Yields false for any non-string, so a number or boolean gets the same finding as a wrong string
// value.
bool is_string_equal_to(const json::JsonValue& value, std::string_view a, std::string_view b) {
  return value.is_string() && (value.as_string() == a || value.as_string() == b);
}

// The items of a list that passed string_array_error, trimmed, in order.
std::vector<std::string> trimmed_items(const json::JsonArray& items) {
  // Callers run string_array_error first, so every item is a non-blank string and no item is
  // dropped. Trimming makes " read" and "read" the same entry, which then counts as a duplicate.
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    if (item.is_string()) out.emplace_back(text::trim_unicode_whitespace(item.as_string()));
  }
  return out;
}

// Any repeat makes the set smaller than the list. For example, ["a","b","a"] gives a set of 2
// against a list of 3. The items argument must be the list the set was built from.
bool has_repeats(const std::vector<std::string>& items, const std::set<std::string>& distinct) {
  return distinct.size() < items.size();
}

// Checks one session sub-mapping against its rule table. Each unknown key, each non-boolean
// boolean and each bad integer is reported separately. The mapping is still returned after such
// findings, so the caller can go on into nested mappings. nullptr is returned only when the value
// is not an object.
const json::JsonObject* check_session_object(const json::JsonValue& value, const std::string& path,
                                             const SessionFieldRules& rules, CheckContext& ctx) {
  const std::string q(rules.qualified_name);
  if (!value.is_object()) {
    push_agent_finding(ctx, path, "agent." + q + "_invalid", "Agent " + q + " must be an object", std::nullopt);
    return nullptr;
  }
  const auto& mapping = value.as_object();
  for (const auto& [key, v] : mapping) {
    if (is_in_table(rules.allowed, key)) continue;
    push_agent_finding(ctx, path, "agent." + q + "_key_unknown", "Agent " + q + " contains unknown field '" + key + "'",
                       supported_fields_help(rules.allowed));
  }
  for (auto key : rules.booleans) {
    auto it = mapping.find(std::string(key));
    if (it == mapping.end() || it->second.is_bool()) continue;
    const std::string field = q + "." + std::string(key);
    push_agent_finding(ctx, path, "agent." + field + "_invalid", "Agent " + field + " must be a boolean",
                       std::nullopt);
  }
  for (const auto& [key, minimum] : rules.integers) {
    auto it = mapping.find(std::string(key));
    if (it == mapping.end()) continue;
    if (it->second.is_number()) {
      const double d = it->second.as_double();
      // Trace: 2.5 fails the trunc test, -1 fails minimum 0, 1e16 exceeds kMaxSessionInteger, and
      // NaN or infinity fail isfinite. All of them get the same ">= minimum" message.
      if (std::isfinite(d) && std::trunc(d) == d && d >= minimum && d <= kMaxSessionInteger) continue;
    }
    const std::string field = q + "." + std::string(key);
    push_agent_finding(ctx, path, "agent." + field + "_invalid",
                       "Agent " + field + " must be an integer >= " + std::to_string(minimum), std::nullopt);
  }
  return &mapping;
}

// Reports a non-object session once and stops. Otherwise the unknown keys, the two mode strings,
// tool_execution and the three sub-mappings are each checked, whatever the earlier checks found.
void check_session(const json::JsonValue& session, const std::string& path, CheckContext& ctx) {
  if (!session.is_object()) {
    push_agent_finding(ctx, path, "agent.session_invalid", "Agent session must be an object", std::nullopt);
    return;
  }
  const auto& mapping = session.as_object();
  for (const auto& [key, value] : mapping) {
    if (is_in_table(kSessionFields, key)) continue;
    push_agent_finding(ctx, path, "agent.session_key_unknown", "Agent session contains unknown field '" + key + "'",
                       supported_fields_help(kSessionFields));
  }
  // steering_mode and follow_up_mode share one rule. Each key gets its own finding code built from
  // the key name.
  for (const char* key : {"steering_mode", "follow_up_mode"}) {
    const auto* value = session.find(key);
    if (value == nullptr || is_string_equal_to(*value, "all", "one-at-a-time")) continue;
    push_agent_finding(ctx, path, "agent.session." + std::string(key) + "_invalid",
                       "Agent session." + std::string(key) + " must be all or one-at-a-time", std::nullopt);
  }
  if (const auto* value = session.find("tool_execution");
      value != nullptr && !is_string_equal_to(*value, "parallel", "sequential")) {
    push_agent_finding(ctx, path, "agent.session.tool_execution_invalid",
                       "Agent session.tool_execution must be parallel or sequential", std::nullopt);
  }
  if (const auto* retry = session.find("retry")) {
    const auto* retry_mapping = check_session_object(*retry, path, kRetryRules, ctx);
    // provider is examined only when retry is an object. A non-object retry yields just the
    // retry_invalid finding.
    if (retry_mapping != nullptr) {
      if (auto it = retry_mapping->find("provider"); it != retry_mapping->end()) {
        check_session_object(it->second, path, kRetryProviderRules, ctx);
      }
    }
  }
  if (const auto* compaction = session.find("compaction")) {
    check_session_object(*compaction, path, kCompactionRules, ctx);
  }
  if (const auto* images = session.find("images")) check_session_object(*images, path, kImagesRules, ctx);
}

// tools, skills and subagents: the trimmed items, or nothing when the key is
// absent or its value is no list of non-blank strings.
std::optional<std::vector<std::string>> check_agent_string_list(const json::JsonObject& agent,
                                                                const std::string& key, const std::string& path,
                                                                CheckContext& ctx) {
  // Checks one top-level string list and returns its trimmed items. An absent key returns nothing
  // and reports nothing. An ill-formed list reports the first bad item and returns nothing. A list
  // with duplicates is reported but still returned with the duplicates kept.
  auto it = agent.find(key);
  if (it == agent.end()) return std::nullopt;
  if (auto error = string_array_error(it->second)) {
    push_agent_finding(ctx, path, "agent." + key + "_invalid", std::move(*error),
                       "use a list containing only non-empty strings");
    return std::nullopt;
  }
  std::vector<std::string> items = trimmed_items(it->second.as_array());
  if (has_repeats(items, std::set<std::string>(items.begin(), items.end()))) {
    push_agent_finding(ctx, path, "agent." + key + "_duplicate", "Agent " + key + " must not contain duplicate entries",
                       "remove duplicate entries");
  }
  return items;
}

// Gathers every reserved name in list order into one comma-separated finding. A tools list holding
// "agent" twice names it twice and also gets the duplicate finding.
void check_tools(const json::JsonObject& agent, const std::string& path, CheckContext& ctx) {
  const auto tools = check_agent_string_list(agent, "tools", path, ctx);
  if (!tools) return;
  std::string reserved;
  for (const auto& tool : *tools) {
    if (!is_in_table(kSessionGeneratedTools, tool)) continue;
    if (!reserved.empty()) reserved += ", ";
    reserved += tool;
  }
  if (!reserved.empty()) {
    push_tools_reserved_diagnostic(ctx, path, "Agent tools must not declare session-generated tools: " + reserved);
  }
}

// Any field other than include, exclude and defer falls through to eager. Callers pass only names
// from kMcpSelectorFields.
std::optional<std::set<std::string>>& selection_field(McpServerSelection& selection, std::string_view field) {
  if (field == "include") return selection.include;
  if (field == "exclude") return selection.exclude;
  if (field == "defer") return selection.defer;
  return selection.eager;
}

// One selector list of one server. defer and eager are activation
// selectors: valid only in the tools mode, and '*' stands there alone.
void check_selector(const std::string& server, std::string_view field, const json::JsonValue& value,
                    std::optional<McpMode> mode, McpServerSelection& selection, const std::string& path,
                    CheckContext& ctx) {
  // The cli-mode check runs before the list is validated, so it is reported even for an ill-formed
  // list. An unset mode, meaning mcp.mode is absent or invalid, does not trigger it.
  const std::string f(field);
  const bool activation = field == "defer" || field == "eager";
  if (activation && mode == McpMode::cli) {
    push_agent_finding(ctx, path, "agent.mcp_activation_invalid",
                       "Agent mcp server '" + server + "' " + f + " is only valid when mcp.mode is tools",
                       "remove the activation selector or set mcp.mode to tools");
  }
  if (auto error = string_array_error(value)) {
    push_agent_finding(ctx, path, "agent.mcp_invalid", "mcp." + server + "." + f + ": " + *error,
                       "use a list containing only non-empty tool names");
    // Returning here leaves this field of the selection unset, so the server keeps only its
    // well-formed selector lists.
    return;
  }
  const std::vector<std::string> items = trimmed_items(value.as_array());
  std::set<std::string> distinct(items.begin(), items.end());
  if (has_repeats(items, distinct)) {
    push_agent_finding(ctx, path, "agent.mcp_selector_duplicate",
                       "Agent mcp server '" + server + "' " + f + " must not contain duplicates",
                       "remove duplicate selectors");
  }
  // '*' is only accepted as a whole entry, and never in exclude. For example, "read_*" is reported
  // in every field, and "*" is reported in exclude alone.
  const bool star_allowed = field != "exclude";
  // Walking the distinct set reports a bad entry once, even when the list repeats it.
  for (const auto& item : distinct) {
    if (item.find('*') == std::string::npos || (star_allowed && item == "*")) continue;
    push_agent_finding(ctx, path, "agent.mcp_selector_invalid",
                       "Agent mcp server '" + server + "' " + f + " entry '" + item + "' must be " +
                           (star_allowed ? "an exact tool name or '*'" : "an exact tool name"),
                       std::nullopt);
  }
  // The count includes duplicates, so ["*","*"] is reported here as well as by the duplicate
  // check. ["*","x"] in defer is reported here.
  if (activation && distinct.contains("*") && items.size() > 1) {
    push_agent_finding(ctx, path, "agent.mcp_activation_selector_invalid",
                       "Agent mcp server '" + server + "' " + f + " must use '*' by itself", std::nullopt);
  }
  // The stored set is the distinct, trimmed items; duplicates and invalid entries are still
  // stored.
  selection_field(selection, field) = std::move(distinct);
}

// Builds mcp.servers from the server mapping. Blank ids and non-object values are reported and
// skipped, so they get no entry. Unknown keys inside a server are reported, but its known
// selectors are still read.
void check_server_entries(const json::JsonObject& servers, AgentMcp& mcp, const std::string& path,
                          CheckContext& ctx) {
  for (const auto& [server, value] : servers) {
    if (text::is_blank(server)) {
      push_agent_finding(ctx, path, "agent.mcp_server_invalid", "Agent mcp server ids must be non-empty strings",
                         "remove the entry or give the server a non-empty identifier");
      continue;
    }
    if (!value.is_object()) {
      push_agent_finding(ctx, path, "agent.mcp_invalid", "Agent mcp server '" + server + "' must be an object",
                         "remove the server for no access, or declare its tool policy");
      continue;
    }
    for (const auto& [key, v] : value.as_object()) {
      if (is_in_table(kMcpSelectorFields, key)) continue;
      push_agent_finding(ctx, path, "agent.mcp_key_unknown",
                         "Agent mcp server '" + server + "' contains unknown field '" + key + "'",
                         "use only include, exclude, defer, and eager");
    }
    McpServerSelection selection;
    for (auto field : kMcpSelectorFields) {
      if (const auto* list = value.find(std::string(field))) {
        check_selector(server, field, *list, mcp.mode, selection, path, ctx);
      }
    }
    // Servers are visited in ascending key order, so the first of several
    // keys that normalize alike keeps the id.
    if (!mcp.servers.try_emplace(normalize_server_id(server), std::move(selection)).second) {
      // try_emplace leaves the earlier entry in place, so the colliding server's selection is
      // dropped. The finding names the later key.
      push_agent_finding(ctx, path, "agent.mcp_server_collision",
                         "Agent mcp server '" + server + "' collides with another server after id normalization",
                         "use server ids that remain unique after normalization");
    }
  }
}

// Returns whatever could be read, even after findings. mode stays unset when absent or invalid,
// and servers stays empty when the mapping is missing. When servers is present but not an object,
// the result is returned before the unknown-key pass.
AgentMcp check_mcp(const json::JsonValue& value, const std::string& path, CheckContext& ctx) {
  AgentMcp mcp;
  if (!value.is_object()) {
    push_agent_finding(ctx, path, "agent.mcp_invalid", "Agent mcp must be an object",
                       "remove mcp for no access, or declare server policies");
    return mcp;
  }
  // The mode is set before any server is read, because check_selector needs it to judge defer and
  // eager.
  if (const auto* mode = value.find("mode")) {
    if (mode->is_string() && mode->as_string() == "cli") {
      mcp.mode = McpMode::cli;
    } else if (mode->is_string() && mode->as_string() == "tools") {
      mcp.mode = McpMode::tools;
    } else {
      push_agent_finding(ctx, path, "agent.mcp_mode_invalid", "Agent mcp.mode must be 'cli' or 'tools'",
                         "set mcp.mode to cli or tools");
    }
  }
  const auto* servers = value.find("servers");
  // A missing servers mapping is reported, but the unknown-key pass below still runs.
  if (servers == nullptr) {
    push_agent_finding(ctx, path, "agent.mcp_servers_invalid", "Agent mcp.servers is required",
                       "declare server selections under mcp.servers");
  } else if (!servers->is_object()) {
    push_agent_finding(ctx, path, "agent.mcp_servers_invalid", "Agent mcp.servers must be an object",
                       "move server selections under mcp.servers");
    return mcp;
  }
  for (const auto& [key, v] : value.as_object()) {
    if (key == "mode" || key == "servers") continue;
    push_agent_finding(ctx, path, "agent.mcp_key_unknown", "Unknown Agent mcp field '" + key + "'",
                       "use only mode and servers");
  }
  if (servers != nullptr) check_server_entries(servers->as_object(), mcp, path, ctx);
  return mcp;
}

// Every system_instructions value problem shares this one code and carries no help text.
void push_system_instructions(CheckContext& ctx, const std::string& path, std::string message) {
  push_agent_finding(ctx, path, "agent.system_instructions_invalid", std::move(message), std::nullopt);
}

// content is required and must be a string. mode is optional, but when present it must be the
// string append or replace. Unknown keys are reported without stopping the other checks.
void check_system_instructions(const json::JsonValue& value, const std::string& path, CheckContext& ctx) {
  if (!value.is_object()) {
    push_system_instructions(ctx, path, "Agent system_instructions must be an object");
    return;
  }
  for (const auto& [key, v] : value.as_object()) {
    if (key == "content" || key == "mode") continue;
    push_agent_finding(ctx, path, "agent.system_instructions_key_unknown",
                       "Agent system_instructions contains unknown field '" + key + "'", "use only mode and content");
  }
  // A blank content is accepted.
  const auto* content = value.find("content");
  if (content == nullptr) {
    push_system_instructions(ctx, path, "Agent system_instructions must declare content");
  } else if (!content->is_string()) {
    push_system_instructions(ctx, path, "Agent system_instructions.content must be a string");
  }
  if (const auto* mode = value.find("mode")) {
    // A non-string mode gets its own message, distinct from a string with the wrong value.
    if (!mode->is_string()) {
      push_system_instructions(ctx, path, "Agent system_instructions.mode must be a string");
    } else if (!is_string_equal_to(*mode, "append", "replace")) {
      push_system_instructions(ctx, path, "Agent system_instructions.mode must be append or replace");
    }
  }
}

}  // namespace

// Returns only the first problem found, with a zero-based index. For example, ["a", "  "] gives
// "item 1 must be a non-empty string". Callers use nullopt as proof that the value is an array of
// non-blank strings before reading it with as_array.
std::optional<std::string> string_array_error(const json::JsonValue& value) {
  if (!value.is_array()) return "field must be an array of strings";
  const auto& items = value.as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].is_string() || text::is_blank(items[i].as_string())) {
      return "item " + std::to_string(i) + " must be a non-empty string";
    }
  }
  return std::nullopt;
}

// Runs each field check in turn, regardless of earlier findings. summary.mcp is written only when
// mcp is present. skills and subagents are always assigned, and become empty optionals when the
// key is absent or its list is ill-formed. The tools list is checked but never stored in the
// summary.
void check_agent_session_fields(const json::JsonObject& agent, const std::string& path, AgentSummary& summary,
                                CheckContext& ctx) {
  if (auto it = agent.find("session"); it != agent.end()) check_session(it->second, path, ctx);
  check_tools(agent, path, ctx);
  if (auto it = agent.find("mcp"); it != agent.end()) summary.mcp = check_mcp(it->second, path, ctx);
  summary.skills = check_agent_string_list(agent, "skills", path, ctx);
  summary.subagents = check_agent_string_list(agent, "subagents", path, ctx);
  if (auto it = agent.find("system_instructions"); it != agent.end()) {
    check_system_instructions(it->second, path, ctx);
  }
}

}  // namespace check
