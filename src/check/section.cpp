// check_package_section: the vrin object's keys and its four resource lists
// (agents, extensions, skills, prompts), resolved against the snapshot tree;
// then the channels, MCP and runtime steps (section_steps.h). All list
// findings come before all pattern findings.

#include "check/section.h"

#include <array>
#include <set>
#include <utility>

#include "check/extension_modules.h"
#include "check/resource_patterns.h"
#include "check/section_steps.h"
#include "text/unicode.h"

namespace check {

namespace {

constexpr std::array<std::string_view, 7> kKnownSectionKeys{"agents",   "extensions", "skills", "prompts",
                                                            "channels", "mcp",        "runtime"};

struct ResourceKind {
  std::string_view name;
  bool required;
  bool has_conventional_path;  // the kind's own name, as a top-level path
};

constexpr std::array<ResourceKind, 4> kResourceKinds{{
    {"agents", true, true},
    {"extensions", false, false},
    {"skills", false, true},
    {"prompts", false, true},
}};

constexpr std::string_view kAgentsMissingHelp = "add agents/*.yaml or configure package.json#vrin.agents";

struct ResourceList {
  std::vector<std::string> entries;  // trimmed, repeats kept
  bool is_explicit = false;          // the section holds the kind's key, whatever its value
};

bool is_known_section_key(const std::string& key) {
  for (auto known : kKnownSectionKeys) {
    if (key == known) return true;
  }
  return false;
}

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
  if (!value->is_array()) {
    push_package_finding(ctx, "vrin." + name + "_invalid", "package.json#vrin." + name + " must be an array of strings",
                         "use a list of relative resource paths");
    return list;
  }
  std::set<std::string> seen;
  const auto& items = value->as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    if (!item.is_string() || text::is_blank(item.as_string())) {
      push_package_finding(ctx, "vrin." + name + "_invalid",
                           "package.json#vrin." + name + "[" + std::to_string(i) + "] must be a non-empty string",
                           "remove the entry or replace it with a relative resource path");
      continue;
    }
    std::string entry(text::trim_unicode_whitespace(item.as_string()));
    if (!seen.insert(entry).second) {
      push_package_finding(ctx, "vrin." + name + "_duplicate",
                           "package.json#vrin." + name + " contains duplicate entry '" + entry + "'",
                           "remove duplicate entries");
    }
    list.entries.push_back(std::move(entry));
  }
  return list;
}

std::vector<std::uint32_t> resolve_kind(const ResourceKind& kind, const ResourceList& list, CheckContext& ctx) {
  const std::string name(kind.name);
  PathCollector resolved(ctx.paths);
  if (kind.required && list.entries.empty() && !list.is_explicit) {
    push_package_finding(ctx, "package." + name + "_missing",
                         "Recipe has no package.json#vrin.agents and no conventional agents directory",
                         std::string(kAgentsMissingHelp));
  }
  for (const auto& entry : list.entries) {
    if (auto problem = validate_resource_pattern(entry)) {
      push_package_finding(ctx, "package." + name + "_invalid", std::move(*problem),
                           "use paths relative to the recipe directory");
      continue;
    }
    auto matches = expand_resource_pattern_entries(ctx, entry);
    if (matches.empty() && (list.is_explicit || kind.required)) {
      push_package_finding(ctx, "package." + name + "_unmatched",
                           "package.json#vrin." + name + " pattern '" + entry + "' matched no files",
                           "update or remove the unmatched resource pattern");
    }
    for (std::uint32_t match : matches) {
      if (kind.name == "extensions") {
        for (std::uint32_t module : resolve_extension_modules(ctx, match, entry)) resolved.add(module);
      } else {
        resolved.add(match);
      }
    }
  }
  if (kind.required && resolved.empty()) {
    push_package_finding(ctx, "package." + name + "_missing", "Recipe declares no loadable agents",
                         std::string(kAgentsMissingHelp));
  }
  return std::move(resolved).sorted_entries();
}

}  // namespace

void push_package_finding(CheckContext& ctx, std::string code, std::string message,
                          std::optional<std::string> help) {
  push_diagnostic(ctx, std::move(code), "package.json", std::nullopt, std::move(message), std::move(help));
}

ResolvedResources check_package_section(const PackageFacts& facts, CheckContext& ctx) {
  const json::JsonObject* section = facts.section_object();
  if (section == nullptr) return {};

  for (const auto& [key, value] : *section) {
    if (is_known_section_key(key)) continue;
    push_package_finding(ctx, "vrin.unknown_key", "package.json#vrin contains unknown key '" + key + "'",
                         "remove unknown vrin keys or update orvane-recipe-check if this is a new recipe field");
  }

  std::array<ResourceList, kResourceKinds.size()> lists;
  for (std::size_t k = 0; k < kResourceKinds.size(); ++k) {
    lists[k] = resource_list(kResourceKinds[k], facts.section->find(std::string(kResourceKinds[k].name)), ctx);
  }
  ResolvedResources resolved;
  for (std::size_t k = 0; k < kResourceKinds.size(); ++k) {
    resolved.emplace(std::string(kResourceKinds[k].name), resolve_kind(kResourceKinds[k], lists[k], ctx));
  }

  if (const auto* channels = facts.section->find("channels")) check_channels(*channels, facts, ctx);
  if (const auto* mcp = facts.section->find("mcp")) check_mcp_declarations(*mcp, ctx);
  if (const auto* runtime = facts.section->find("runtime")) check_runtime(*runtime, ctx);
  return resolved;
}

}  // namespace check
