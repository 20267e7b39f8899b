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
#include "json/value.h"

namespace check {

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
