#pragma once
// The check of one agent file: reading, the top-level keys, name,
// description, from, and the model settings (the legacy model mapping and
// the ai mapping with their provider options). The remaining fields are
// checked by agent_session_tools.h. Every finding is reported at the
// file's path; only a YAML failure carries a span.

#include <optional>
#include <string>
#include <string_view>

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

// The whole check of one agent file. Nothing when the file cannot stand for
// an agent: no content, not YAML, not a mapping, or no usable name.
std::optional<AgentSummary> check_agent_file(const std::string& path, CheckContext& ctx);

// "<provider>/<model_id>": a '/', before the first one a non-empty text
// without Unicode white space or ':', after it a non-empty text.
bool is_model_reference(std::string_view text);

// The providers value of the legacy model mapping (ai_form false) or of the
// ai mapping (ai_form true); nullptr when absent.
void check_provider_options(const json::JsonValue* providers, const std::string& path, CheckContext& ctx, bool ai_form);

}  // namespace check
