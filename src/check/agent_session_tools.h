#pragma once
// An agent file's session settings and what the agent may use, checked in
// this order after its model settings: session, tools, mcp, skills,
// subagents, system_instructions. None of them ends the check of the file;
// the summary keeps the skills, the subagents and the MCP selection.

#include <optional>
#include <string>

#include "check/agent_summary.h"
#include "check/context.h"
#include "check/findings.h"
#include "json/value.h"

namespace check {

// An activation selector where mcp.mode is not tools: found in an agent's
// own mcp selection, and again once the mode it inherits is known.
inline constexpr FindingRow kAgentMcpActivationInvalid{"agent.mcp_activation_invalid",
                                                       "Agent mcp server '{}' {} is only valid when mcp.mode is tools",
                                                       "remove the activation selector or set mcp.mode to tools"};

// Nothing for a list of strings that are not blank (the empty list
// included); otherwise "field must be an array of strings" for a value that
// is no list, or "item {} must be a non-empty string" with the index of the
// first bad item.
std::optional<std::string> string_array_error(const json::JsonValue& value);

// Checks the six fields of agent and fills summary's skills, subagents and mcp.
void check_agent_session_and_tools(const json::JsonObject& agent, const std::string& path, AgentSummary& summary,
                                   CheckContext& ctx);

}  // namespace check
