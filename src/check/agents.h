#pragma once
// The agent files of a Recipe, each on its own and all of them together.

#include <string>
#include <vector>

#include "check/context.h"
#include "check/mcp_declarations.h"
#include "check/section.h"

namespace check {

// agent_files: normalized paths, ascending, unique. policy: nullptr when the
// package declares no MCP server list.
void check_agents(CheckContext& ctx, const std::vector<std::string>& agent_files, const ResolvedResources& resources,
                  const McpPolicy* policy);

}  // namespace check
