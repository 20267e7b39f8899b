// check_recipe: the fixed order of the check steps and what each hands to the
// next, agent file discovery and resource counts. Without a readable
// package.json object only the judge files are checked.

#include "check/check.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "check/agents.h"
#include "check/context.h"
#include "check/findings.h"
#include "check/judge_files.h"
#include "check/local_mcp.h"
#include "check/mcp_declarations.h"
#include "check/package.h"
#include "check/section.h"

namespace check {

namespace {

// The YAML files the agents entries name: a file entry itself, a directory
// entry's direct YAML children; subdirectories are not searched. A path that
// is both a file and a directory is taken as the file. The entries are read
// through the path index, so a pattern that matches every directory of a deep
// tree costs one step per directory, not a lookup of each long path.
std::vector<std::string> discover_agent_files(const CheckContext& ctx, const ResolvedResources& resources) {
  auto agents = resources.find("agents");
  if (agents == resources.end()) return {};
  const PathIndex& paths = ctx.paths;
  PathCollector found(paths);
  for (std::uint32_t entry : agents->second) {
    if (const std::uint32_t file = paths.file_with_path_of(entry); file != PathIndex::kNone) {
      if (has_yaml_extension(paths.name(file))) found.add(file);
      continue;
    }
    for (std::uint32_t child : paths.children(entry)) {
      if (!paths.is_directory(child) && has_yaml_extension(paths.name(child))) found.add(child);
    }
  }
  const std::vector<std::string_view> sorted = std::move(found).sorted_paths();
  return {sorted.begin(), sorted.end()};
}

// Counts of resolved entries, not of the files inside them.
void count_resources(std::map<std::string, std::uint64_t>& resources, std::size_t agent_files,
                     const ResolvedResources& resolved) {
  resources["agents"] = agent_files;
  if (resolved.empty()) return;
  for (const char* kind : {"extensions", "skills", "prompts"}) {
    if (auto it = resolved.find(kind); it != resolved.end()) resources[kind] = it->second.size();
  }
}

void check_package(CheckContext& ctx, std::map<std::string, std::uint64_t>& resources) {
  auto manifest = read_package_manifest(ctx);
  if (!manifest) return;
  const PackageFacts facts = check_section_and_build_facts(ctx, std::move(*manifest));
  check_identity_and_lockfiles(ctx, facts);
  const ResolvedResources resolved = check_package_section(facts, ctx);
  check_local_mcp_binding(ctx);
  check_local_mcp_example(ctx);
  const std::optional<McpPolicy> policy = build_mcp_policy(facts);
  const std::vector<std::string> agent_files = discover_agent_files(ctx, resolved);
  count_resources(resources, agent_files.size(), resolved);
  check_agents(ctx, agent_files, resolved, policy ? &*policy : nullptr);
}

}  // namespace

records::CheckReport check_recipe(records::RecipeFiles snapshot) {
  CheckContext ctx = build_check_context(std::move(snapshot));
  snapshot = {};
  records::CheckReport report;
  check_package(ctx, report.resources);
  if (std::uint64_t judges = check_judge_files(ctx); judges > 0) report.resources["judges"] = judges;
  // A capped list ends with its notice, so left-out findings keep the
  // report invalid too.
  finish_diagnostics(ctx);
  report.valid = ctx.diagnostics.empty();
  report.diagnostics = std::move(ctx.diagnostics);
  return report;
}

}  // namespace check
