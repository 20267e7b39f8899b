// check_package_section: the vrin object's keys and its four resource lists
// (agents, extensions, skills, prompts), resolved against the snapshot tree;
// then the channels, MCP and runtime steps (section_steps.h). All list
// findings come before all pattern findings.

#include "check/section.h"

#include <array>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "check/extension_modules.h"
#include "check/findings.h"
#include "check/resource_patterns.h"
#include "check/section_steps.h"
#include "text/unicode.h"

namespace check {

namespace {

// Keys in this table draw no kUnknownKey finding. The last three are checked only by the steps
// called at the end of check_package_section.
constexpr std::array<std::string_view, 7> kKnownSectionKeys{"agents",   "extensions", "skills", "prompts",
                                                            "channels", "mcp",        "runtime"};

// The findings of one resource list; each kind has its own codes.
struct ResourceFindings {
  // Used when the kind's key holds a value that is not an array. Nothing more is read from that
  // list.
  FindingRow not_array;
  // Reported per index for an item that is not a non-blank string. The item is then skipped.
  FindingRow entry_blank;
  FindingRow entry_duplicate;
  FindingRow pattern_invalid;
  FindingRow pattern_unmatched;
};

constexpr FindingRow kAgentsNotArray{"vrin.agents_invalid", "package.json#vrin.agents must be an array of strings",
                                     "use a list of relative resource paths"};
// The fields are given in struct order. The pattern_invalid row's message is the whole text
// returned by validate_resource_pattern.
constexpr ResourceFindings kAgentsFindings{
    kAgentsNotArray,
    kAgentsNotArray.variant("package.json#vrin.agents[{}] must be a non-empty string",
                            "remove the entry or replace it with a relative resource path"),
    {"vrin.agents_duplicate", "package.json#vrin.agents contains duplicate entry '{}'", "remove duplicate entries"},
    {"package.agents_invalid", "{}", "use paths relative to the recipe directory"},
    {"package.agents_unmatched", "package.json#vrin.agents pattern '{}' matched no files",
     "update or remove the unmatched resource pattern"},
};
constexpr FindingRow kExtensionsNotArray{"vrin.extensions_invalid",
                                         "package.json#vrin.extensions must be an array of strings",
                                         "use a list of relative resource paths"};
constexpr ResourceFindings kExtensionsFindings{
    kExtensionsNotArray,
    kExtensionsNotArray.variant("package.json#vrin.extensions[{}] must be a non-empty string",
                                "remove the entry or replace it with a relative resource path"),
    {"vrin.extensions_duplicate", "package.json#vrin.extensions contains duplicate entry '{}'",
     "remove duplicate entries"},
    {"package.extensions_invalid", "{}", "use paths relative to the recipe directory"},
    {"package.extensions_unmatched", "package.json#vrin.extensions pattern '{}' matched no files",
     "update or remove the unmatched resource pattern"},
};
constexpr FindingRow kSkillsNotArray{"vrin.skills_invalid", "package.json#vrin.skills must be an array of strings",
                                     "use a list of relative resource paths"};
constexpr ResourceFindings kSkillsFindings{
    kSkillsNotArray,
    kSkillsNotArray.variant("package.json#vrin.skills[{}] must be a non-empty string",
                            "remove the entry or replace it with a relative resource path"),
    {"vrin.skills_duplicate", "package.json#vrin.skills contains duplicate entry '{}'", "remove duplicate entries"},
    {"package.skills_invalid", "{}", "use paths relative to the recipe directory"},
    {"package.skills_unmatched", "package.json#vrin.skills pattern '{}' matched no files",
     "update or remove the unmatched resource pattern"},
};
constexpr FindingRow kPromptsNotArray{"vrin.prompts_invalid", "package.json#vrin.prompts must be an array of strings",
                                      "use a list of relative resource paths"};
constexpr ResourceFindings kPromptsFindings{
    kPromptsNotArray,
    kPromptsNotArray.variant("package.json#vrin.prompts[{}] must be a non-empty string",
                             "remove the entry or replace it with a relative resource path"),
    {"vrin.prompts_duplicate", "package.json#vrin.prompts contains duplicate entry '{}'", "remove duplicate entries"},
    {"package.prompts_invalid", "{}", "use paths relative to the recipe directory"},
    {"package.prompts_unmatched", "package.json#vrin.prompts pattern '{}' matched no files",
     "update or remove the unmatched resource pattern"},
};

// Only the agents are required.
constexpr FindingRow kAgentsUndeclared{"package.agents_missing",
                                       "Recipe has no package.json#vrin.agents and no conventional agents directory",
                                       "add agents/*.yaml or configure package.json#vrin.agents"};
// Raised when agents resolve to no path at all, even if their patterns matched. It also follows
// kAgentsUndeclared, since an empty list resolves to nothing.
constexpr FindingRow kAgentsNoneLoadable = kAgentsUndeclared.variant(
    "Recipe declares no loadable agents", "add agents/*.yaml or configure package.json#vrin.agents");
constexpr FindingRow kUnknownKey{
    "vrin.unknown_key", "package.json#vrin contains unknown key '{}'",
    "remove unknown vrin keys or update orvane-recipe-check if this is a new recipe field"};

struct ResourceKind {
  std::string_view name;
  bool required;
  bool has_conventional_path;  // the kind's own name, as a top-level path
  const ResourceFindings* findings;
};

// Kinds are read and resolved in this order, which fixes the order of their findings. Only agents
// is required, and extensions has no conventional path.
constexpr std::array<ResourceKind, 4> kResourceKinds{{
    {"agents", true, true, &kAgentsFindings},
    {"extensions", false, false, &kExtensionsFindings},
    {"skills", false, true, &kSkillsFindings},
    {"prompts", false, true, &kPromptsFindings},
}};

struct ResourceList {
  std::vector<std::string> entries;  // trimmed, repeats kept
  bool is_explicit = false;          // the section holds the kind's key, whatever its value
};

// With the key absent, a top-level file or directory named after the kind becomes its one entry.
// For example, a "skills" directory gives entries {"skills"} with is_explicit false. A non-array
// value leaves the list explicit but empty.
ResourceList resource_list(const ResourceKind& kind, const json::JsonValue* value, CheckContext& ctx) {
  const std::string name(kind.name);
  ResourceList list;
  if (value == nullptr) {
    if (kind.has_conventional_path && (ctx.files.contains(name) || ctx.directories.contains(name))) {
      list.entries.push_back(name);
    }
    return list;
  }
  list.is_explicit = true;
  if (report_wrong_kind(ctx, kind.findings->not_array, "package.json", *value, ValueKind::array)) return list;
  std::set<std::string> seen;
  const auto& items = value->as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    if (report_wrong_kind(ctx, kind.findings->entry_blank, "package.json", item, ValueKind::non_blank_string,
                          {std::to_string(i)})) {
      continue;
    }
    std::string entry(text::trim_unicode_whitespace(item.as_string()));
    // Entries are compared after trimming, so " a" and "a" are duplicates. Each repeat is
    // reported, and all of them are still kept as entries.
    if (!seen.insert(entry).second) {
      push_finding(ctx, kind.findings->entry_duplicate, "package.json", {entry});
    }
    list.entries.push_back(std::move(entry));
  }
  return list;
}

// What the expansion of one entry reports. A repeated entry reports the same
// findings again each time but adds nothing to the kind's set, so its
// expansion is kept for the repeats instead of being done again: k repeats
// of "**" cost one walk of the tree, not k. The matches that yield no module
// are kept only while the report can still take their findings; after that
// a repeat only counts them.
struct Expansion {
  bool matched = false;
  std::vector<std::uint32_t> non_loadable;  // extensions matches, ascending
  std::size_t non_loadable_count = 0;
};

// Matches of every kind but extensions go straight into resolved. An extensions match is replaced
// by its modules, and a match with no module is recorded as non-loadable.
Expansion expand_entry(const ResourceKind& kind, std::string_view entry, PathCollector& resolved,
                       const CheckContext& ctx) {
  Expansion expansion;
  const auto matches = expand_resource_pattern_entries(ctx, entry);
  expansion.matched = !matches.empty();
  for (std::uint32_t match : matches) {
    if (kind.name != "extensions") {
      resolved.add(match);
      continue;
    }
    const auto modules = resolve_extension_modules(ctx.paths, match);
    if (modules.empty()) expansion.non_loadable.push_back(match);
    for (std::uint32_t module : modules) resolved.add(module);
  }
  // The count is saved apart because resolve_kind may clear the list once diagnostics are full,
  // while repeats still need the count.
  expansion.non_loadable_count = expansion.non_loadable.size();
  return expansion;
}

std::vector<std::uint32_t> resolve_kind(const ResourceKind& kind, const ResourceList& list, CheckContext& ctx) {
  PathCollector resolved(ctx.paths);
  // This fires only when the key is absent and no conventional agents path exists. An explicit
  // empty or non-array list skips it.
  if (kind.required && list.entries.empty() && !list.is_explicit) {
    push_finding(ctx, kAgentsUndeclared, "package.json");
  }
  // Keys are views into list.entries, which outlives the map, so no entry string is copied.
  std::unordered_map<std::string_view, Expansion> expanded;
  for (const auto& entry : list.entries) {
    // An invalid entry is neither expanded nor stored, and a repeat of it is reported again.
    if (auto problem = validate_resource_pattern(entry)) {
      push_finding(ctx, kind.findings->pattern_invalid, "package.json", {*problem});
      continue;
    }
    auto [at, first] = expanded.try_emplace(entry);
    Expansion& expansion = at->second;
    // Only the first occurrence walks the tree. Repeats reuse its result and add nothing new to
    // resolved.
    if (first) expansion = expand_entry(kind, entry, resolved, ctx);
    // Optional kinds with no explicit list never report an unmatched pattern, and their
    // conventional entry exists by construction.
    if (!expansion.matched && (list.is_explicit || kind.required)) {
      push_finding(ctx, kind.findings->pattern_unmatched, "package.json", {entry});
    }
    // The same non-loadable findings are reported once for each occurrence of the entry.
    report_non_loadable(ctx, expansion.non_loadable, expansion.non_loadable_count, entry);
    // From here on the list is dropped and only its saved count reaches report_non_loadable.
    if (diagnostics_full(ctx)) expansion.non_loadable = {};
  }
  if (kind.required && resolved.empty()) {
    push_finding(ctx, kAgentsNoneLoadable, "package.json");
  }
  // The result is the kind's resolved paths as sorted snapshot entries.
  return std::move(resolved).sorted_entries();
}

}  // namespace

ResolvedResources check_package_section(const PackageFacts& facts, CheckContext& ctx) {
  const json::JsonObject* section = facts.section_object();
  // Without a vrin object there are no resources and none of the steps below run.
  if (section == nullptr) return {};

  // Unknown keys are reported first, in the section's own key order.
  for (const auto& [key, value] : *section) {
    if (is_in_table(kKnownSectionKeys, key)) continue;
    push_finding(ctx, kUnknownKey, "package.json", {key});
  }

  // Every list is read in this loop before any is resolved in the next one, which is what puts all
  // list findings ahead of all pattern findings.
  std::array<ResourceList, kResourceKinds.size()> lists;
  for (std::size_t k = 0; k < kResourceKinds.size(); ++k) {
    lists[k] = resource_list(kResourceKinds[k], facts.section->find(kResourceKinds[k].name), ctx);
  }
  ResolvedResources resolved;
  for (std::size_t k = 0; k < kResourceKinds.size(); ++k) {
    resolved.emplace(std::string(kResourceKinds[k].name), resolve_kind(kResourceKinds[k], lists[k], ctx));
  }

  // Each step runs only when its key is present, and always after every resource kind has been
  // resolved.
  if (const auto* channels = facts.section->find("channels")) check_channels(*channels, facts, ctx);
  if (const auto* mcp = facts.section->find("mcp")) check_mcp_declarations(*mcp, ctx);
  if (const auto* runtime = facts.section->find("runtime")) check_runtime(*runtime, ctx);
  return resolved;
}

}  // namespace check
