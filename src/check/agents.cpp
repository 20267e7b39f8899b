// check_agents: every agent file on its own, then the agents together:
// names declared twice, from chains, the model name each agent declares or
// inherits, skill and subagent references, and the effective MCP access
// under the package policy.
//
// Every walk along from is a loop over parent positions that consults at
// most kMaxFromDepth agents, so long or cyclic chains cost bounded work and
// no call depth. The walks mark visited agents with a stamp per walk instead
// of searching a list of names.

#include "check/agents.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "check/agent_file.h"
#include "check/agent_session_tools.h"
#include "check/findings.h"
#include "check/skill_index.h"

namespace check {

namespace {

// The number of agents a walk along from may hold before it stops: a chain
// of 127 links is accepted, the 128th link is too deep.
constexpr std::size_t kMaxFromDepth = 128;

constexpr std::uint32_t kNoAgent = std::numeric_limits<std::uint32_t>::max();

// Every walk that reaches one broken link, and every reference of one agent,
// quotes the same name again: push_finding words only the findings the
// report keeps.
constexpr FindingRow kFromDepth{"agent.from_depth", "Recipe agent '{}' exceeds the maximum from depth of {}",
                                "flatten the inheritance chain"};
constexpr FindingRow kFromMissing{"agent.from_missing", "Recipe agent '{}' inherits from missing agent '{}'",
                                  "update from to reference an existing agent"};
constexpr FindingRow kFromCycle{"agent.from_cycle", "Recipe agent '{}' has cyclic from chain",
                                "remove the inheritance cycle"};
constexpr FindingRow kSkillMissing{"agent.skill_missing", "Recipe agent '{}' references missing packaged skill '{}'",
                                   "declare the skill under package.json#vrin.skills or remove the reference"};
constexpr FindingRow kSkillAmbiguous{"agent.skill_ambiguous",
                                     "Recipe agent '{}' skill '{}' resolves to {} packaged SKILL.md files",
                                     "give packaged skills unique frontmatter names"};
constexpr FindingRow kSubagentMissing{"agent.subagent_missing", "Recipe agent '{}' references missing subagent '{}'",
                                      "add the agent definition or remove the reference"};
constexpr FindingRow kNameDuplicate{"agent.name_duplicate", "Recipe agent name '{}' is declared by multiple files",
                                    "choose unique agent names"};
constexpr FindingRow kModelNameMissing{"agent.model.name_missing",
                                       "Recipe agent '{}' must declare model.name directly or inherit it with from",
                                       "set a model or inherit one from a base agent"};
constexpr FindingRow kMcpActivationInvalid = kAgentMcpActivationInvalid.variant(
    "Recipe agent '{}' may use defer and eager only when its resolved mcp.mode is tools",
    "set mcp.mode to tools or remove defer and eager");
constexpr FindingRow kMcpServerUndeclared{
    "agent.mcp_server_undeclared", "Recipe agent '{}' references undeclared MCP server '{}'",
    "add the server to package.json#vrin.mcp.servers or remove it from the agent"};
constexpr FindingRow kMcpToolUndeclared{"agent.mcp_tool_undeclared",
                                        "Recipe agent '{}' MCP tool '{}/{}' is not included by the package policy",
                                        "include the tool in the package MCP policy or update the agent"};
constexpr FindingRow kMcpActivationToolUnauthorized{
    "agent.mcp_activation_tool_unauthorized",
    "Recipe agent '{}' {} selector '{}/{}' is outside its mcp.servers authorization",
    "authorize the tool under mcp.servers or remove it from {}"};

// Agent name (exact text) to the summary of the last file that declares it.
// Agents are held by position in ascending name order; each knows the
// position of the agent its from names.
class AgentIndex {
 public:
  explicit AgentIndex(const std::vector<AgentSummary>& summaries) {
    std::unordered_map<std::string_view, std::uint32_t> by_name;
    for (const auto& summary : summaries) by_name[summary.name] = 0;
    for (const auto& [name, unused] : by_name) names_.push_back(name);
    std::sort(names_.begin(), names_.end());
    agents_.assign(names_.size(), nullptr);
    counts_.assign(names_.size(), 0);
    for (std::uint32_t i = 0; i < names_.size(); ++i) by_name[names_[i]] = i;
    for (const auto& summary : summaries) {
      const std::uint32_t at = by_name[summary.name];
      agents_[at] = &summary;
      ++counts_[at];
    }
    parents_.assign(names_.size(), kNoAgent);
    for (std::uint32_t i = 0; i < names_.size(); ++i) {
      if (const auto& from = agents_[i]->from) {
        if (auto it = by_name.find(*from); it != by_name.end()) parents_[i] = it->second;
      }
    }
    by_name_ = std::move(by_name);
  }

  std::size_t size() const { return names_.size(); }
  const AgentSummary& agent(std::uint32_t at) const { return *agents_[at]; }
  std::size_t declarations(std::uint32_t at) const { return counts_[at]; }
  // kNoAgent when the agent has no from or its from names no agent.
  std::uint32_t parent(std::uint32_t at) const { return parents_[at]; }
  bool contains(const std::string& name) const { return by_name_.contains(name); }

 private:
  std::vector<std::string_view> names_;  // ascending
  std::vector<const AgentSummary*> agents_;
  std::vector<std::size_t> counts_;
  std::vector<std::uint32_t> parents_;
  std::unordered_map<std::string_view, std::uint32_t> by_name_;
};

// The visited agents of one walk at a time: starting a walk forgets the last.
class VisitedAgents {
 public:
  explicit VisitedAgents(std::size_t agents) : stamps_(agents, 0) {}
  void start() {
    ++walk_;
    count_ = 0;
  }
  bool holds(std::uint32_t at) const { return stamps_[at] == walk_; }
  void add(std::uint32_t at) {
    stamps_[at] = walk_;
    ++count_;
  }
  std::size_t count() const { return count_; }

 private:
  std::vector<std::uint64_t> stamps_;
  std::uint64_t walk_ = 0;
  std::size_t count_ = 0;
};

// Findings are raised at the agent whose own from is at fault, which may be
// an ancestor of the agent whose walk found it.
void walk_from(std::uint32_t start, const AgentIndex& index, VisitedAgents& visited, CheckContext& ctx) {
  visited.start();
  std::uint32_t cur = start;
  for (;;) {
    const AgentSummary& t = index.agent(cur);
    if (visited.count() == kMaxFromDepth) {
      push_finding(ctx, kFromDepth, t.path, {index.agent(start).name, std::to_string(kMaxFromDepth)});
      return;
    }
    if (!t.from) return;
    const std::uint32_t parent = index.parent(cur);
    // A from that names no agent cannot name a visited one.
    if (parent == kNoAgent) {
      push_finding(ctx, kFromMissing, t.path, {t.name, *t.from});
      return;
    }
    if (parent == cur || visited.holds(parent)) {
      push_finding(ctx, kFromCycle, t.path, {t.name});
      return;
    }
    visited.add(cur);
    cur = parent;
  }
}

// The first agent along from, starting with start itself, that passes has;
// kNoAgent when the chain ends, breaks, loops or grows past kMaxFromDepth
// agents first.
template <class Has>
std::uint32_t first_along_from(std::uint32_t start, const AgentIndex& index, VisitedAgents& visited, Has has) {
  visited.start();
  std::uint32_t cur = start;
  while (cur != kNoAgent) {
    if (visited.holds(cur) || visited.count() >= kMaxFromDepth) return kNoAgent;
    const AgentSummary& s = index.agent(cur);
    if (has(s)) return cur;
    if (!s.from) return kNoAgent;
    visited.add(cur);
    cur = index.parent(cur);
  }
  return kNoAgent;
}

bool inherits_declared_setting(std::uint32_t start, const AgentIndex& index, VisitedAgents& visited) {
  return first_along_from(start, index, visited, [](const AgentSummary& s) {
           return s.declared_settings.contains(DeclaredSetting::ModelName);
         }) != kNoAgent;
}

// The agent whose own mcp is the effective MCP of start: start itself or
// its nearest ancestor with one (never a merge of both); kNoAgent when
// there is none.
std::uint32_t effective_mcp_owner(std::uint32_t start, const AgentIndex& index, VisitedAgents& visited) {
  return first_along_from(start, index, visited, [](const AgentSummary& s) { return s.mcp.has_value(); });
}

void check_references(const AgentSummary& s, const AgentIndex& index, const SkillIndex& skills, CheckContext& ctx) {
  if (s.skills) {
    for (const auto& skill : *s.skills) {
      auto it = skills.find(skill);
      if (it == skills.end()) {
        push_finding(ctx, kSkillMissing, s.path, {s.name, skill});
      } else if (it->second.size() > 1) {
        push_finding(ctx, kSkillAmbiguous, s.path, {s.name, skill, std::to_string(it->second.size())});
      }
    }
  }
  if (s.subagents) {
    for (const auto& subagent : *s.subagents) {
      if (index.contains(subagent)) continue;
      push_finding(ctx, kSubagentMissing, s.path, {s.name, subagent});
    }
  }
}

bool holds(const std::set<std::string>& names, const std::string& name) { return names.contains(name); }
bool holds(const ToolNames& names, const std::string& name) {
  return std::binary_search(names.begin(), names.end(), name);
}

// A tool is granted by an include set that holds it or '*' and an exclude
// set (when there is one) that does not hold it. The package policy and an
// agent's own selection both grant.
template <class Names>
bool grants(const std::optional<Names>& include, const std::optional<Names>& exclude, const std::string& tool) {
  static const std::string kAnyTool = "*";
  if (!include || !(holds(*include, kAnyTool) || holds(*include, tool))) return false;
  return !exclude || !holds(*exclude, tool);
}

// One MCP finding of an effective MCP, before it is worded for an agent.
// The texts point into the summary that owns the MCP.
struct McpFault {
  enum class Kind : std::uint8_t { activation_invalid, server_undeclared, tool_undeclared, selector_unauthorized };
  Kind kind;
  const std::string* server = nullptr;
  const std::string* tool = nullptr;
  const char* set_name = nullptr;  // "defer" or "eager"
};

// The MCP findings of an effective MCP, in the order they are reported. They
// depend on the MCP and the policy alone, so every agent that inherits the
// same MCP shares one list, and many children of a large selection cost one
// pass over it. In the cli mode the activation selectors do not apply: the
// effective MCP has no defer and no eager sets then.
std::vector<McpFault> mcp_faults(const AgentMcp& effective, const McpPolicy* policy) {
  using Kind = McpFault::Kind;
  const bool cli = effective.mode == McpMode::cli;
  std::vector<McpFault> faults;
  if (effective.mode != McpMode::tools && !cli) {
    const bool activates = std::any_of(effective.servers.begin(), effective.servers.end(), [](const auto& entry) {
      return entry.second.defer.has_value() || entry.second.eager.has_value();
    });
    if (activates) faults.push_back({Kind::activation_invalid});
  }
  for (const auto& [id, selection] : effective.servers) {
    const McpServerPolicy* declared = nullptr;
    if (policy != nullptr) {
      if (auto it = policy->find(id); it != policy->end()) declared = &it->second;
    }
    if (declared == nullptr) {
      faults.push_back({Kind::server_undeclared, &id});
      continue;
    }
    if (!selection.include) continue;
    for (const auto& tool : *selection.include) {
      if (tool == "*" || grants(declared->include, declared->exclude, tool)) continue;
      faults.push_back({Kind::tool_undeclared, &id, &tool});
    }
  }
  if (cli) return faults;
  for (const auto& [id, selection] : effective.servers) {
    for (const auto& [set_name, set] : {std::pair{"defer", &selection.defer}, std::pair{"eager", &selection.eager}}) {
      if (!*set) continue;
      for (const auto& tool : **set) {
        if (tool == "*" || grants(selection.include, selection.exclude, tool)) continue;
        faults.push_back({Kind::selector_unauthorized, &id, &tool, set_name});
      }
    }
  }
  return faults;
}

// Children of one large selection repeat its findings under their own
// names: once the report is full the rest of an agent's list is counted in
// one step.
void report_mcp_faults(const AgentSummary& s, const std::vector<McpFault>& faults, CheckContext& ctx) {
  using Kind = McpFault::Kind;
  if (faults.empty()) return;
  for (std::size_t i = 0; i < faults.size(); ++i) {
    if (diagnostics_full(ctx)) return leave_out_findings(ctx, faults.size() - i);
    const McpFault& fault = faults[i];
    switch (fault.kind) {
      case Kind::activation_invalid: push_finding(ctx, kMcpActivationInvalid, s.path, {s.name}); break;
      case Kind::server_undeclared: push_finding(ctx, kMcpServerUndeclared, s.path, {s.name, *fault.server}); break;
      case Kind::tool_undeclared:
        push_finding(ctx, kMcpToolUndeclared, s.path, {s.name, *fault.server, *fault.tool});
        break;
      case Kind::selector_unauthorized:
        push_finding(ctx, kMcpActivationToolUnauthorized, s.path,
                     {s.name, fault.set_name, *fault.server, *fault.tool, fault.set_name});
        break;
    }
  }
}

}  // namespace

void check_agents(CheckContext& ctx, const std::vector<std::string>& agent_files, const ResolvedResources& resources,
                  const McpPolicy* policy) {
  std::vector<AgentSummary> summaries;
  summaries.reserve(agent_files.size());
  for (const auto& path : agent_files) {
    if (auto summary = check_agent_file(path, ctx)) summaries.push_back(std::move(*summary));
  }
  if (summaries.empty()) return;

  const AgentIndex index(summaries);
  for (std::uint32_t at = 0; at < index.size(); ++at) {
    if (index.declarations(at) < 2) continue;
    push_finding(ctx, kNameDuplicate, "agents", {index.agent(at).name});
  }
  const SkillIndex skills = build_skill_index(resources, ctx);

  VisitedAgents visited(index.size());
  // The MCP findings of each agent whose own mcp is effective somewhere.
  std::vector<std::optional<std::vector<McpFault>>> faults_of_owner(index.size());
  for (std::uint32_t at = 0; at < index.size(); ++at) {
    const AgentSummary& s = index.agent(at);
    walk_from(at, index, visited, ctx);
    if (!inherits_declared_setting(at, index, visited)) {
      push_finding(ctx, kModelNameMissing, s.path, {s.name});
    }
    check_references(s, index, skills, ctx);
    const std::uint32_t owner = effective_mcp_owner(at, index, visited);
    if (owner == kNoAgent) continue;
    auto& faults = faults_of_owner[owner];
    if (!faults) faults = mcp_faults(*index.agent(owner).mcp, policy);
    report_mcp_faults(s, *faults, ctx);
  }
}

}  // namespace check
