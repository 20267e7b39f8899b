// An agent file's session settings and what the agent may use: session and
// its sub-mappings (one rule table each), the tools, skills and subagents
// lists, the agent's own MCP selection, and system_instructions. Each field
// reports its problems and the next field is checked whatever it found.

#include "check/agent_session_tools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "check/findings.h"
#include "check/server_id.h"
#include "text/unicode.h"

namespace check {

namespace {

// Integer settings of an agent file are taken as double-precision values and
// stay within the range in which a double holds every whole number exactly.
constexpr double kMaxSessionInteger = 9007199254740991.0;

// A key of a session sub-mapping that must hold a boolean, paired with the finding that
// check_session_object passes to report_wrong_kind for that key.
struct BooleanSetting {
  std::string_view key;
  FindingRow finding;
};

// A key that must hold a whole number: check_session_object accepts it only when it is finite,
// equals its trunc, is at least minimum and is at most kMaxSessionInteger. For example, with
// minimum 0 the value 3 passes, while 2.5, -1 and a string each raise one finding.
struct IntegerSetting {
  std::string_view key;
  // Compared as a double. timeout_ms uses 1, so a value of 0 is rejected there, while every other
  // integer here accepts 0.
  int minimum;  // 0 or 1
  FindingRow finding;
};

// One sub-mapping of session: its allowed keys (in help order), which of
// them hold booleans and which integers, and its own findings.
struct SessionFieldRules {
  // Can name keys that are in neither booleans nor integers, such as retry's provider, which
  // check_session looks into after check_session_object returns the mapping.
  std::span<const std::string_view> allowed;
  std::span<const BooleanSetting> booleans;
  std::span<const IntegerSetting> integers;
  // When this is reported, check_session_object returns nullptr and checks nothing else of the
  // sub-mapping.
  FindingRow not_object;
  FindingRow key_unknown;
};

constexpr std::array<std::string_view, 4> kRetryKeys{"enabled", "max_retries", "base_delay_ms", "provider"};
constexpr std::array<BooleanSetting, 1> kRetryBooleans{{
    {"enabled", {"agent.session.retry.enabled_invalid", "Agent session.retry.enabled must be a boolean", ""}},
}};
constexpr std::array<IntegerSetting, 2> kRetryIntegers{{
    {"max_retries",
     0,
     {"agent.session.retry.max_retries_invalid", "Agent session.retry.max_retries must be an integer >= 0", ""}},
    {"base_delay_ms",
     0,
     {"agent.session.retry.base_delay_ms_invalid", "Agent session.retry.base_delay_ms must be an integer >= 0", ""}},
}};
// retry's rules; its provider key is allowed here but is checked by kRetryProviderRules, and only
// when retry is an object.
constexpr SessionFieldRules kRetryRules{
    kRetryKeys,
    kRetryBooleans,
    kRetryIntegers,
    {"agent.session.retry_invalid", "Agent session.retry must be an object", ""},
    {"agent.session.retry_key_unknown", "Agent session.retry contains unknown field '{}'", "supported fields: {}"}};

constexpr std::array<std::string_view, 3> kRetryProviderKeys{"timeout_ms", "max_retries", "max_retry_delay_ms"};
constexpr std::array<IntegerSetting, 3> kRetryProviderIntegers{{
    {"timeout_ms",
     1,
     {"agent.session.retry.provider.timeout_ms_invalid",
      "Agent session.retry.provider.timeout_ms must be an integer >= 1", ""}},
    {"max_retries",
     0,
     {"agent.session.retry.provider.max_retries_invalid",
      "Agent session.retry.provider.max_retries must be an integer >= 0", ""}},
    {"max_retry_delay_ms",
     0,
     {"agent.session.retry.provider.max_retry_delay_ms_invalid",
      "Agent session.retry.provider.max_retry_delay_ms must be an integer >= 0", ""}},
}};
// The empty booleans span makes the boolean loop in check_session_object do nothing for provider.
constexpr SessionFieldRules kRetryProviderRules{
    kRetryProviderKeys,
    {},
    kRetryProviderIntegers,
    {"agent.session.retry.provider_invalid", "Agent session.retry.provider must be an object", ""},
    {"agent.session.retry.provider_key_unknown", "Agent session.retry.provider contains unknown field '{}'",
     "supported fields: {}"}};

constexpr std::array<std::string_view, 3> kCompactionKeys{"enabled", "reserve_tokens", "keep_recent_tokens"};
constexpr std::array<BooleanSetting, 1> kCompactionBooleans{{
    {"enabled", {"agent.session.compaction.enabled_invalid", "Agent session.compaction.enabled must be a boolean", ""}},
}};
constexpr std::array<IntegerSetting, 2> kCompactionIntegers{{
    {"reserve_tokens",
     0,
     {"agent.session.compaction.reserve_tokens_invalid",
      "Agent session.compaction.reserve_tokens must be an integer >= 0", ""}},
    {"keep_recent_tokens",
     0,
     {"agent.session.compaction.keep_recent_tokens_invalid",
      "Agent session.compaction.keep_recent_tokens must be an integer >= 0", ""}},
}};
constexpr SessionFieldRules kCompactionRules{
    kCompactionKeys,
    kCompactionBooleans,
    kCompactionIntegers,
    {"agent.session.compaction_invalid", "Agent session.compaction must be an object", ""},
    {"agent.session.compaction_key_unknown", "Agent session.compaction contains unknown field '{}'",
     "supported fields: {}"}};

constexpr std::array<std::string_view, 2> kImagesKeys{"auto_resize", "block_images"};
constexpr std::array<BooleanSetting, 2> kImagesBooleans{{
    {"auto_resize",
     {"agent.session.images.auto_resize_invalid", "Agent session.images.auto_resize must be a boolean", ""}},
    {"block_images",
     {"agent.session.images.block_images_invalid", "Agent session.images.block_images must be a boolean", ""}},
}};
// images has only booleans, so the integer loop does nothing for it.
constexpr SessionFieldRules kImagesRules{
    kImagesKeys,
    kImagesBooleans,
    {},
    {"agent.session.images_invalid", "Agent session.images must be an object", ""},
    {"agent.session.images_key_unknown", "Agent session.images contains unknown field '{}'", "supported fields: {}"}};

constexpr FindingRow kSessionInvalid{"agent.session_invalid", "Agent session must be an object", ""};
constexpr FindingRow kSessionKeyUnknown{"agent.session_key_unknown", "Agent session contains unknown field '{}'",
                                        "supported fields: {}"};
// A session key that must be one of kSessionModeValues when present; check_session skips absent
// keys.
struct ModeSetting {
  const char* key;
  FindingRow finding;
};
// Both modes share the same two accepted values and differ only in key and finding.
constexpr std::array<ModeSetting, 2> kSessionModes{{
    {"steering_mode",
     {"agent.session.steering_mode_invalid", "Agent session.steering_mode must be all or one-at-a-time", ""}},
    {"follow_up_mode",
     {"agent.session.follow_up_mode_invalid", "Agent session.follow_up_mode must be all or one-at-a-time", ""}},
}};
constexpr FindingRow kToolExecutionInvalid{"agent.session.tool_execution_invalid",
                                           "Agent session.tool_execution must be parallel or sequential", ""};

// tools, skills and subagents.
struct StringListFindings {
  // Its message is only "{}", which check_agent_string_list fills with the text string_array_error
  // returns, for example "item 2 must be a non-empty string".
  FindingRow invalid;
  FindingRow duplicate;
};
constexpr StringListFindings kToolsFindings{
    {"agent.tools_invalid", "{}", "use a list containing only non-empty strings"},
    {"agent.tools_duplicate", "Agent tools must not contain duplicate entries", "remove duplicate entries"},
};
// Its "{}" receives every reserved name found in tools, joined with ", ", so one finding covers
// all of them.
constexpr FindingRow kToolsReserved{"agent.tools_reserved", "Agent tools must not declare session-generated tools: {}",
                                    "remove the generated tool from the tools list"};
constexpr StringListFindings kSkillsFindings{
    {"agent.skills_invalid", "{}", "use a list containing only non-empty strings"},
    {"agent.skills_duplicate", "Agent skills must not contain duplicate entries", "remove duplicate entries"},
};
constexpr StringListFindings kSubagentsFindings{
    {"agent.subagents_invalid", "{}", "use a list containing only non-empty strings"},
    {"agent.subagents_duplicate", "Agent subagents must not contain duplicate entries", "remove duplicate entries"},
};

constexpr FindingRow kMcpInvalid{"agent.mcp_invalid", "Agent mcp must be an object",
                                 "remove mcp for no access, or declare server policies"};
constexpr FindingRow kMcpModeInvalid{"agent.mcp_mode_invalid", "Agent mcp.mode must be 'cli' or 'tools'",
                                     "set mcp.mode to cli or tools"};
constexpr FindingRow kMcpServersMissing{"agent.mcp_servers_invalid", "Agent mcp.servers is required",
                                        "declare server selections under mcp.servers"};
constexpr FindingRow kMcpServersNotObject =
    kMcpServersMissing.variant("Agent mcp.servers must be an object", "move server selections under mcp.servers");
constexpr FindingRow kMcpKeyUnknown{"agent.mcp_key_unknown", "Unknown Agent mcp field '{}'",
                                    "use only mode and servers"};
// Reported for a server key that text::is_blank holds; that entry is then skipped and gets no
// selection.
constexpr FindingRow kMcpServerBlank{"agent.mcp_server_invalid", "Agent mcp server ids must be non-empty strings",
                                     "remove the entry or give the server a non-empty identifier"};
constexpr FindingRow kMcpServerNotObject = kMcpInvalid.variant(
    "Agent mcp server '{}' must be an object", "remove the server for no access, or declare its tool policy");
constexpr FindingRow kMcpServerKeyUnknown = kMcpKeyUnknown.variant("Agent mcp server '{}' contains unknown field '{}'",
                                                                   "use only include, exclude, defer, and eager");
// Reported when normalize_server_id maps a key onto an id already taken in mcp.servers; the later
// key's selection is dropped.
constexpr FindingRow kMcpServerCollision{"agent.mcp_server_collision",
                                         "Agent mcp server '{}' collides with another server after id normalization",
                                         "use server ids that remain unique after normalization"};
// Filled with the server, the selector field and the text from string_array_error.
constexpr FindingRow kMcpSelectorsInvalid =
    kMcpInvalid.variant("mcp.{}.{}: {}", "use a list containing only non-empty tool names");
constexpr FindingRow kMcpSelectorDuplicate{"agent.mcp_selector_duplicate",
                                           "Agent mcp server '{}' {} must not contain duplicates",
                                           "remove duplicate selectors"};
// Used for include, defer and eager, where '*' alone is allowed; exclude uses kMcpSelectorNotExact
// instead.
constexpr FindingRow kMcpSelectorNotExactOrStar{
    "agent.mcp_selector_invalid", "Agent mcp server '{}' {} entry '{}' must be an exact tool name or '*'", ""};
constexpr FindingRow kMcpSelectorNotExact =
    kMcpSelectorNotExactOrStar.variant("Agent mcp server '{}' {} entry '{}' must be an exact tool name", "");
// Raised when an activation list holds '*' together with any other item.
constexpr FindingRow kMcpActivationSelectorInvalid{"agent.mcp_activation_selector_invalid",
                                                   "Agent mcp server '{}' {} must use '*' by itself", ""};

constexpr FindingRow kSystemInstructionsNotObject{"agent.system_instructions_invalid",
                                                  "Agent system_instructions must be an object", ""};
constexpr FindingRow kSystemInstructionsKeyUnknown{"agent.system_instructions_key_unknown",
                                                   "Agent system_instructions contains unknown field '{}'",
                                                   "use only mode and content"};
constexpr FindingRow kSystemInstructionsNoContent =
    kSystemInstructionsNotObject.variant("Agent system_instructions must declare content", "");
constexpr FindingRow kSystemInstructionsContentNotString =
    kSystemInstructionsNotObject.variant("Agent system_instructions.content must be a string", "");
constexpr FindingRow kSystemInstructionsModeNotString =
    kSystemInstructionsNotObject.variant("Agent system_instructions.mode must be a string", "");
constexpr FindingRow kSystemInstructionsModeInvalid =
    kSystemInstructionsNotObject.variant("Agent system_instructions.mode must be append or replace", "");

constexpr std::array<std::string_view, 2> kMcpFields{"mode", "servers"};
constexpr std::array<std::string_view, 2> kSystemInstructionsFields{"content", "mode"};

// The allowed keys of session: the first three must be strings from fixed tables, and the last
// three are sub-mappings checked through SessionFieldRules.
constexpr std::array<std::string_view, 6> kSessionFields{"steering_mode", "follow_up_mode", "tool_execution",
                                                         "retry",         "compaction",     "images"};
// Tools the session generates itself; an agent may not list them.
constexpr std::array<std::string_view, 1> kSessionGeneratedTools{"agent"};
constexpr std::array<std::string_view, 4> kMcpSelectorFields{"include", "exclude", "defer", "eager"};
// Shared by steering_mode and follow_up_mode.
constexpr std::array<std::string_view, 2> kSessionModeValues{"all", "one-at-a-time"};
constexpr std::array<std::string_view, 2> kToolExecutionValues{"parallel", "sequential"};
constexpr std::array<std::string_view, 2> kSystemInstructionsModes{"append", "replace"};

// The items of a list that passed string_array_error, trimmed, in order.
std::vector<std::string> trimmed_items(const json::JsonArray& items) {
  // Non-string items are skipped, but callers only pass lists that string_array_error accepted.
  // Trimming can make distinct raw items equal, so " a" and "a" count as repeats afterwards.
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    if (item.is_string()) out.emplace_back(text::trim_unicode_whitespace(item.as_string()));
  }
  return out;
}

// Short lists are compared pair by pair; longer ones through a sorted copy
// of views, so a list of n items costs n log n compares at most.
bool has_repeats(const std::vector<std::string>& items) {
  // Lists of up to 16 items cost at most 16*15/2 = 120 string compares and no allocation; longer
  // lists take the sort path.
  constexpr std::size_t kPairwise = 16;
  if (items.size() <= kPairwise) {
    for (std::size_t i = 1; i < items.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (items[i] == items[j]) return true;
      }
    }
    return false;
  }
  // The views point into items, which outlives sorted; after sorting, any repeat sits next to its
  // twin, so adjacent_find finds it.
  std::vector<std::string_view> sorted(items.begin(), items.end());
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
}

// The names ascending, each once.
ToolNames distinct_names(std::vector<std::string> names) {
  // Sorting and then unique-erase removes repeats: ["b","a","b"] becomes ["a","b"]. The result is
  // ordered as ToolNames requires for binary search.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// Returns the mapping so that the caller can look into nested keys, or nullptr when the value is
// no object. Every finding uses the agent's path; the finding's message names the field.
const json::JsonObject* check_session_object(const json::JsonValue& value, const std::string& path,
                                             const SessionFieldRules& rules, CheckContext& ctx) {
  // A true result means the wrong kind was reported, and the sub-mapping is then not looked at
  // further.
  if (report_wrong_kind(ctx, rules.not_object, path, value, ValueKind::object)) return nullptr;
  const auto& mapping = value.as_object();
  // Known keys are still checked after unknown ones are reported.
  report_unknown_fields(ctx, rules.key_unknown, path, mapping, rules.allowed);
  for (const auto& [key, finding] : rules.booleans) {
    report_wrong_kind(ctx, finding, path, value.find(key), ValueKind::boolean);
  }
  for (const auto& [key, minimum, finding] : rules.integers) {
    auto it = mapping.find(key);
    // An absent integer key is accepted.
    if (it == mapping.end()) continue;
    if (it->second.is_number()) {
      const double d = it->second.as_double();
      // isfinite rejects NaN and infinities before trunc compares; a whole value in [minimum,
      // kMaxSessionInteger] continues without a finding.
      if (std::isfinite(d) && std::trunc(d) == d && d >= minimum && d <= kMaxSessionInteger) continue;
    }
    // A non-number and an out-of-range number give the same single finding for the key.
    push_finding(ctx, finding, path);
  }
  return &mapping;
}

void check_session(const json::JsonValue& session, const std::string& path, CheckContext& ctx) {
  // A non-object session ends only the session check; the caller goes on to tools and the rest.
  if (report_wrong_kind(ctx, kSessionInvalid, path, session, ValueKind::object)) return;
  const auto& mapping = session.as_object();
  report_unknown_fields(ctx, kSessionKeyUnknown, path, mapping, kSessionFields);
  for (const auto& [key, finding] : kSessionModes) {
    const auto* value = session.find(key);
    // An absent mode is accepted; any other value, a non-string included, must equal one of the
    // two mode values.
    if (value == nullptr || is_string_in(*value, kSessionModeValues)) continue;
    push_finding(ctx, finding, path);
  }
  if (const auto* value = session.find("tool_execution");
      value != nullptr && !is_string_in(*value, kToolExecutionValues)) {
    push_finding(ctx, kToolExecutionInvalid, path);
  }
  // provider is checked only when retry is an object, since retry_mapping is nullptr otherwise.
  if (const auto* retry = session.find("retry")) {
    const auto* retry_mapping = check_session_object(*retry, path, kRetryRules, ctx);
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
std::optional<std::vector<std::string>> check_agent_string_list(const json::JsonObject& agent, const std::string& key,
                                                                const StringListFindings& findings,
                                                                const std::string& path, CheckContext& ctx) {
  // An absent key gives nullopt with no finding, which the summary keeps as an absent list.
  auto it = agent.find(key);
  if (it == agent.end()) return std::nullopt;
  // Only the first bad item is reported, and the whole list is dropped from the result.
  if (auto error = string_array_error(it->second)) {
    push_finding(ctx, findings.invalid, path, {*error});
    return std::nullopt;
  }
  std::vector<std::string> items = trimmed_items(it->second.as_array());
  // Repeats raise one finding but the list is still returned with them kept, in file order.
  if (has_repeats(items)) {
    push_finding(ctx, findings.duplicate, path);
  }
  return items;
}

// The tools list itself is not kept in the summary; it is checked for validity, repeats and names
// the session generates.
void check_tools(const json::JsonObject& agent, const std::string& path, CheckContext& ctx) {
  const auto tools = check_agent_string_list(agent, "tools", kToolsFindings, path, ctx);
  if (!tools) return;
  std::string reserved;
  for (const auto& tool : *tools) {
    // The trimmed names are matched, so " agent " is reserved too.
    if (!is_in_table(kSessionGeneratedTools, tool)) continue;
    if (!reserved.empty()) reserved += ", ";
    reserved += tool;
  }
  if (!reserved.empty()) {
    push_finding(ctx, kToolsReserved, path, {reserved});
  }
}

// Any field other than include, exclude or defer maps to eager; callers pass only names from
// kMcpSelectorFields.
std::optional<ToolNames>& selection_field(McpServerSelection& selection, std::string_view field) {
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
  const bool activation = field == "defer" || field == "eager";
  // Only an explicit cli mode is reported here; an absent mode leaves defer and eager to be judged
  // once the effective mode is known.
  if (activation && mode == McpMode::cli) {
    push_finding(ctx, kAgentMcpActivationInvalid, path, {server, field});
  }
  // A malformed list leaves its set absent in selection.
  if (auto error = string_array_error(value)) {
    push_finding(ctx, kMcpSelectorsInvalid, path, {server, field, *error});
    return;
  }
  const std::size_t item_count = value.as_array().size();
  ToolNames distinct = distinct_names(trimmed_items(value.as_array()));
  // Repeats show as a shorter distinct set: ["a","a ","b"] trims to a, a, b, distinct holds a and
  // b, and 2 < 3 raises the finding.
  if (distinct.size() < item_count) {
    push_finding(ctx, kMcpSelectorDuplicate, path, {server, field});
  }
  // exclude may never use '*'.
  const bool star_allowed = field != "exclude";
  for (const auto& item : distinct) {
    // Names without '*' pass, and so does a lone '*' where it is allowed; "foo*" is rejected in
    // every field. Walking distinct reports each bad name once.
    if (item.find('*') == std::string::npos || (star_allowed && item == "*")) continue;
    const FindingRow& not_exact = star_allowed ? kMcpSelectorNotExactOrStar : kMcpSelectorNotExact;
    push_finding(ctx, not_exact, path, {server, field, item});
  }
  // item_count counts raw items, so ["*","*"] also raises this, besides the duplicate finding.
  // binary_search works because distinct is sorted.
  if (activation && item_count > 1 && std::binary_search(distinct.begin(), distinct.end(), "*")) {
    push_finding(ctx, kMcpActivationSelectorInvalid, path, {server, field});
  }
  // The set is stored even when rule findings were raised above.
  selection_field(selection, field) = std::move(distinct);
}

void check_server_entries(const json::JsonObject& servers, AgentMcp& mcp, const std::string& path, CheckContext& ctx) {
  for (const auto& [server, value] : servers) {
    if (text::is_blank(server)) {
      push_finding(ctx, kMcpServerBlank, path);
      continue;
    }
    // A non-object server entry is reported with its key and skipped.
    if (report_wrong_kind(ctx, kMcpServerNotObject, path, value, ValueKind::object, {server})) continue;
    report_unknown_fields(ctx, kMcpServerKeyUnknown, path, value.as_object(), kMcpSelectorFields, server);
    McpServerSelection selection;
    // mcp.mode is read here, so check_mcp must set it before this runs.
    for (auto field : kMcpSelectorFields) {
      if (const auto* list = value.find(field)) {
        check_selector(server, field, *list, mcp.mode, selection, path, ctx);
      }
    }
    // Servers are visited in ascending key order, so the first of several
    // keys that normalize alike keeps the id.
    if (!mcp.servers.try_emplace(normalize_server_id(server), std::move(selection)).second) {
      // try_emplace keeps the first selection stored under the id; the finding names the later
      // key, whose selection is discarded.
      push_finding(ctx, kMcpServerCollision, path, {server});
    }
  }
}

// Always returns an AgentMcp, even after findings, and the caller stores it whenever the agent has
// an mcp key.
AgentMcp check_mcp(const json::JsonValue& value, const std::string& path, CheckContext& ctx) {
  AgentMcp mcp;
  // A non-object mcp yields an empty selection with no mode.
  if (report_wrong_kind(ctx, kMcpInvalid, path, value, ValueKind::object)) return mcp;
  // Matching is exact; any other value leaves mode absent and raises one finding.
  if (const auto* mode = value.find("mode")) {
    if (mode->is_string() && mode->as_string() == "cli") {
      mcp.mode = McpMode::cli;
    } else if (mode->is_string() && mode->as_string() == "tools") {
      mcp.mode = McpMode::tools;
    } else {
      push_finding(ctx, kMcpModeInvalid, path);
    }
  }
  // A missing servers key is reported, but the unknown fields of mcp are still checked.
  const auto* servers = value.find("servers");
  if (servers == nullptr) {
    push_finding(ctx, kMcpServersMissing, path);
  } else if (report_wrong_kind(ctx, kMcpServersNotObject, path, *servers, ValueKind::object)) {
    return mcp;
  }
  report_unknown_fields(ctx, kMcpKeyUnknown, path, value.as_object(), kMcpFields);
  // servers is known to be an object here, since the non-object case returned above.
  if (servers != nullptr) check_server_entries(servers->as_object(), mcp, path, ctx);
  return mcp;
}

void check_system_instructions(const json::JsonValue& value, const std::string& path, CheckContext& ctx) {
  if (report_wrong_kind(ctx, kSystemInstructionsNotObject, path, value, ValueKind::object)) return;
  report_unknown_fields(ctx, kSystemInstructionsKeyUnknown, path, value.as_object(), kSystemInstructionsFields);
  // A blank content is accepted.
  const auto* content = value.find("content");
  // A missing content key is reported, and mode is still checked.
  if (content == nullptr) {
    push_finding(ctx, kSystemInstructionsNoContent, path);
  } else {
    report_wrong_kind(ctx, kSystemInstructionsContentNotString, path, *content, ValueKind::string);
  }
  // A non-string mode raises only the not-string finding, because report_wrong_kind's true result
  // ends the condition; only a string outside append and replace reaches the next finding.
  if (const auto* mode = value.find("mode");
      mode != nullptr && !report_wrong_kind(ctx, kSystemInstructionsModeNotString, path, *mode, ValueKind::string) &&
      !is_string_in(*mode, kSystemInstructionsModes)) {
    push_finding(ctx, kSystemInstructionsModeInvalid, path);
  }
}

}  // namespace

std::optional<std::string> string_array_error(const json::JsonValue& value) {
  // The index in the message counts from zero: ["a", "", 3] gives "item 1 must be a non-empty
  // string", and only that first bad item is named.
  if (!value.is_array()) return "field must be an array of strings";
  const auto& items = value.as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!is_non_blank_string(items[i])) {
      return "item " + std::to_string(i) + " must be a non-empty string";
    }
  }
  return std::nullopt;
}

void check_agent_session_and_tools(const json::JsonObject& agent, const std::string& path, AgentSummary& summary,
                                   CheckContext& ctx) {
  // session and system_instructions are checked only when present; the list helpers handle an
  // absent key themselves.
  if (auto it = agent.find("session"); it != agent.end()) check_session(it->second, path, ctx);
  check_tools(agent, path, ctx);
  // summary.mcp is only assigned when the key exists, so otherwise it keeps its prior value.
  if (auto it = agent.find("mcp"); it != agent.end()) summary.mcp = check_mcp(it->second, path, ctx);
  // Assigned even when the list is absent or invalid; nullopt then replaces any earlier value.
  summary.skills = check_agent_string_list(agent, "skills", kSkillsFindings, path, ctx);
  summary.subagents = check_agent_string_list(agent, "subagents", kSubagentsFindings, path, ctx);
  if (auto it = agent.find("system_instructions"); it != agent.end()) {
    check_system_instructions(it->second, path, ctx);
  }
}

}  // namespace check
