// check_agent_file and the model settings of an agent file. The steps run in
// a fixed order and only the three reading failures and an unusable name end
// the check; every other problem is reported and the next field is checked.
// All comparisons with the tables below are exact, on the text as written.

#include "check/agent_file.h"

#include <array>
#include <cmath>
#include <utility>

#include "check/agent_session_tools.h"
#include "check/findings.h"
#include "text/ascii.h"
#include "text/unicode.h"

namespace check {

namespace {

constexpr std::array<std::string_view, 11> kAgentFields{
    "name",   "from",      "description",        "model", "ai", "session", "tools", "mcp",
    "skills", "subagents", "system_instructions"};
// Keys of the legacy model mapping. temperature and the integer settings are checked through
// kModelNumbers, and providers through check_provider_options in its legacy form.
constexpr std::array<std::string_view, 9> kModelFields{"name",        "thinking_level",     "temperature",
                                                       "max_tokens",  "cache_retention",    "timeout_ms",
                                                       "max_retries", "max_retry_delay_ms", "providers"};
// Keys of the ai mapping, the form that replaces model.
constexpr std::array<std::string_view, 4> kAiFields{"model", "thinking_level", "options", "providers"};
// Shared by model.thinking_level and ai.thinking_level through check_thinking_level. The hint
// texts of kModelThinkingLevel and kAiThinkingLevel spell out the same words, so a new level means
// editing those two texts too.
constexpr std::array<std::string_view, 7> kThinkingLevels{"off", "minimal", "low", "medium", "high", "xhigh", "max"};
constexpr std::array<std::string_view, 3> kCacheRetentions{"none", "short", "long"};
constexpr std::array<std::string_view, 13> kOpenRouterRoutingFields{"allow_fallbacks",
                                                                    "require_parameters",
                                                                    "data_collection",
                                                                    "zdr",
                                                                    "enforce_distillable_text",
                                                                    "order",
                                                                    "only",
                                                                    "ignore",
                                                                    "quantizations",
                                                                    "sort",
                                                                    "max_price",
                                                                    "preferred_min_throughput",
                                                                    "preferred_max_latency"};
constexpr std::array<std::string_view, 2> kAnthropicProviderFields{"betas", "context_management"};
// Options the host sets itself; an agent may not set them under ai.options.
constexpr std::array<std::string_view, 21> kHostOwnedAiOptions{"env",
                                                               "fetch",
                                                               "client",
                                                               "region",
                                                               "signal",
                                                               "api_key",
                                                               "headers",
                                                               "profile",
                                                               "project",
                                                               "location",
                                                               "reasoning",
                                                               "on_payload",
                                                               "session_id",
                                                               "on_response",
                                                               "bearer_token",
                                                               "azure_base_url",
                                                               "azure_api_version",
                                                               "telemetry_context",
                                                               "transform_headers",
                                                               "azure_resource_name",
                                                               "azure_deployment_name"};

// Pushed when the path is not in ctx.files or its content is null; the check of this file stops
// there.
constexpr FindingRow kUnreadable{"agent.unreadable", "Agent YAML content was not provided",
                                 "supply agent YAML content to the validator"};
constexpr FindingRow kYamlMalformed{"agent.yaml_malformed", "Agent file is not valid YAML: {}", "fix the YAML syntax"};
constexpr FindingRow kInvalid{"agent.invalid", "Agent file must contain a YAML object",
                              "make the top-level YAML value a mapping"};
// Used with kAgentFields; the two {} stand for the unknown key and the supported list.
constexpr FindingRow kKeyUnknown{"agent.key_unknown", "Agent contains unknown field '{}'", "supported fields: {}"};
constexpr FindingRow kNameMissing{"agent.name_missing", "Agent must declare a non-empty name",
                                  "set name to the stable identity used by references and telemetry"};
constexpr FindingRow kNameNotString{"agent.name_invalid", "Agent name must be a string",
                                    "set name to the stable identity used by references and telemetry"};
// A name that is a string but not kebab-case gets this row; the agent is still summarised under
// that name.
constexpr FindingRow kNameForm = kNameNotString.variant(
    "Agent name must use lowercase kebab-case", "use lowercase letters and numbers separated by single hyphens");
constexpr FindingRow kDescriptionInvalid{"agent.description_invalid", "Agent description must be a string",
                                         "remove description or provide a string"};
constexpr FindingRow kFromForm{"agent.from_invalid", "Agent from must use lowercase kebab-case",
                               "reference an agent by its portable name"};
// For a from that is present but not a non-blank string. A non-blank from that is not kebab-case
// gets kFromForm instead.
constexpr FindingRow kFromBlank =
    kFromForm.variant("Agent from must be a non-empty string", "remove the field or reference an existing agent");
constexpr FindingRow kAiModelConflict{"agent.ai_model_conflict", "Agent must not declare both ai and model",
                                      "use ai; model is retained only for backwards compatibility"};

constexpr FindingRow kModelInvalid{"agent.model_invalid", "Agent model must be an object",
                                   "make model a mapping of supported model settings"};
constexpr FindingRow kModelKeyUnknown{"agent.model_key_unknown", "Agent model contains unknown field '{}'",
                                      "supported fields: {}"};
constexpr FindingRow kModelThinkingLevel{"agent.model.thinking_level_invalid",
                                         "Agent model.thinking_level is unsupported",
                                         "use off, minimal, low, medium, high, xhigh, or max"};
constexpr FindingRow kModelCacheRetention{"agent.model.cache_retention_invalid",
                                          "Agent model.cache_retention is unsupported", "use none, short, or long"};
constexpr FindingRow kAiInvalid{"agent.ai_invalid", "Agent ai must be an object", ""};
constexpr FindingRow kAiKeyUnknown{"agent.ai_key_unknown", "Agent ai contains unknown field '{}'",
                                   "supported fields: {}"};
constexpr FindingRow kAiThinkingLevel{"agent.ai.thinking_level_invalid", "Agent ai.thinking_level is unsupported",
                                      "use off, minimal, low, medium, high, xhigh, or max"};
constexpr FindingRow kAiOptionsInvalid{"agent.ai.options_invalid", "Agent ai.options must be an object", ""};
// Pushed for a key that breaks is_snake_case_key; such a key is never also compared with
// kHostOwnedAiOptions, so each key gets at most one of these two rows.
constexpr FindingRow kAiOptionsKeyInvalid{"agent.ai.options_key_invalid",
                                          "Agent ai.options key '{}' must use snake_case", ""};
constexpr FindingRow kAiOptionsKeyBlocked{"agent.ai.options_key_blocked",
                                          "Agent ai.options cannot configure host-owned option '{}'", ""};

// A model reference: its form when it is declared, and a blank one.
struct ModelNameFindings {
  FindingRow not_reference;
  // Pushed when the key is present but its value is not a non-blank string; an absent key raises
  // nothing.
  FindingRow blank;
};
constexpr FindingRow kModelNameNotReference{
    "agent.model.name_invalid", "Recipe agent '{}' has invalid model.name '{}' - expected '<provider>/<model_id>'",
    "use an available provider and model identifier"};
// The rows for model.name in the legacy mapping.
constexpr ModelNameFindings kModelNameFindings{
    kModelNameNotReference,
    kModelNameNotReference.variant("Agent model.name must be a non-empty string",
                                   "set an available provider and model identifier"),
};
constexpr FindingRow kAiModelNotReference{
    "agent.ai.model_invalid", "Recipe agent '{}' has invalid ai.model '{}' - expected '<provider>/<model_id>'",
    "use an available provider and model identifier"};
// The rows for ai.model; the blank row has an empty hint.
constexpr ModelNameFindings kAiModelFindings{
    kAiModelNotReference,
    kAiModelNotReference.variant("Agent ai.model must be a non-empty string", ""),
};

// One number of the legacy model mapping: temperature (any number >= 0) or
// one of the integer settings (>= 1 when positive, else >= 0).
struct ModelNumber {
  // Key looked up in the legacy model mapping.
  std::string_view key;
  bool positive;
  FindingRow finding;
};
// Only max_tokens and timeout_ms are positive. Example: max_tokens 0 is reported, max_retries 0
// passes, max_retries 2.5 is reported as a fraction, temperature 0.7 passes and -0.1 is reported.
constexpr std::array<ModelNumber, 5> kModelNumbers{{
    {"temperature", false, {"agent.model.temperature_invalid", "Agent model.temperature must be a number >= 0", ""}},
    {"max_tokens", true, {"agent.model.max_tokens_invalid", "Agent model.max_tokens must be an integer >= 1", ""}},
    {"timeout_ms", true, {"agent.model.timeout_ms_invalid", "Agent model.timeout_ms must be an integer >= 1", ""}},
    {"max_retries", false, {"agent.model.max_retries_invalid", "Agent model.max_retries must be an integer >= 0", ""}},
    {"max_retry_delay_ms",
     false,
     {"agent.model.max_retry_delay_ms_invalid", "Agent model.max_retry_delay_ms must be an integer >= 0", ""}},
}};

constexpr FindingRow kProvidersInvalid{"agent.model.providers_invalid", "Agent model.providers must be an object", ""};
constexpr FindingRow kModelProvidersKeyUnknown{"agent.model.providers_key_unknown",
                                               "Agent model.providers contains unknown field '{}'",
                                               "use only openrouter and anthropic"};
// The ai form's row for an unknown provider key; its hint also allows vercel_ai_gateway, matching
// kAiProviderFields.
constexpr FindingRow kAiProvidersKeyUnknown = kModelProvidersKeyUnknown.variant(
    "Agent model.providers contains unknown field '{}'", "use only openrouter, anthropic, and vercel_ai_gateway");
constexpr FindingRow kOpenRouterRoutingKeyUnknown{"agent.model.providers.openrouter.routing_key_unknown",
                                                  "Agent OpenRouter routing contains unknown field '{}'",
                                                  "supported fields: {}"};
constexpr FindingRow kAnthropicInvalid{"agent.model.providers.anthropic_invalid",
                                       "Agent model.providers.anthropic must be an object", ""};
constexpr FindingRow kAnthropicKeyUnknown{"agent.model.providers.anthropic_key_unknown",
                                          "Agent model.providers.anthropic contains unknown field '{}'",
                                          "use only betas and context_management"};
constexpr FindingRow kAnthropicBetasInvalid{
    "agent.model.providers.anthropic_betas_invalid",
    "Agent model.providers.anthropic.betas must be an array of non-empty strings", ""};
constexpr FindingRow kAnthropicContextManagementInvalid{
    "agent.model.providers.anthropic_context_management_invalid",
    "Agent model.providers.anthropic.context_management must be an object", ""};
// Pushed when the gateway's routing mapping holds a byok key, whatever its value.
constexpr FindingRow kGatewayRoutingKeyBlocked{
    "agent.ai.providers.vercel_ai_gateway.routing_key_blocked",
    "Agent ai.providers.vercel_ai_gateway.routing cannot configure host-owned field 'byok'", ""};

// A provider entry whose only allowed key is routing.
struct RoutedProviderFindings {
  FindingRow invalid;
  FindingRow key_unknown;
  // Pushed when routing is present but is not a mapping.
  FindingRow routing_invalid;
};
constexpr RoutedProviderFindings kOpenRouterFindings{
    {"agent.model.providers.openrouter_invalid", "Agent model.providers.openrouter must be an object", ""},
    {"agent.model.providers.openrouter_key_unknown", "Agent model.providers.openrouter contains unknown field '{}'",
     "use only routing"},
    {"agent.model.providers.openrouter.routing_invalid", "Agent model.providers.openrouter.routing must be an object",
     ""},
};
constexpr RoutedProviderFindings kGatewayFindings{
    {"agent.ai.providers.vercel_ai_gateway_invalid", "Agent ai.providers.vercel_ai_gateway must be an object", ""},
    {"agent.ai.providers.vercel_ai_gateway_key_unknown",
     "Agent ai.providers.vercel_ai_gateway contains unknown field '{}'", "use only routing"},
    {"agent.ai.providers.vercel_ai_gateway.routing_invalid",
     "Agent ai.providers.vercel_ai_gateway.routing must be an object", ""},
};
constexpr std::array<std::string_view, 1> kRoutedProviderFields{"routing"};
// Provider keys of the legacy form; vercel_ai_gateway under model is reported as unknown here.
constexpr std::array<std::string_view, 2> kModelProviderFields{"anthropic", "openrouter"};
constexpr std::array<std::string_view, 3> kAiProviderFields{"anthropic", "openrouter", "vercel_ai_gateway"};

// An ASCII lower-case letter, then lower-case letters, digits and single
// underscores, not ending with an underscore.
bool is_snake_case_key(std::string_view key) {
  // Rejects an empty key, a first byte that is not a lower-case ASCII letter and a trailing
  // underscore. Example: "Temp" and "a_" fail here.
  if (key.empty() || !text::is_ascii_lower(key.front()) || key.back() == '_') return false;
  for (std::size_t i = 1; i < key.size(); ++i) {
    const char c = key[i];
    if (text::is_ascii_lower(c) || text::is_ascii_digit(c)) continue;
    // An underscore right after another fails. Example: "max__tokens" fails at its second
    // underscore, while "top_k2" passes.
    if (c != '_' || key[i - 1] == '_') return false;
  }
  return true;
}

void check_thinking_level(const json::JsonObject& mapping, const FindingRow& unsupported, const std::string& path,
                          CheckContext& ctx) {
  // An absent thinking_level raises nothing; a present one must be a string from kThinkingLevels,
  // so a number or "High" is reported.
  auto it = mapping.find("thinking_level");
  if (it == mapping.end() || is_string_in(it->second, kThinkingLevels)) return;
  push_finding(ctx, unsupported, path);
}

// ModelName is declared by any non-blank text, also one that breaks the
// reference form.
void check_model_name(const json::JsonObject& mapping, const std::string& key, const ModelNameFindings& findings,
                      AgentSummary& summary, CheckContext& ctx) {
  // A wrong kind, such as a number or an all-space string, is reported with the blank row and ends
  // the step, so the setting is not recorded as declared.
  auto it = mapping.find(key);
  if (it == mapping.end() ||
      report_wrong_kind(ctx, findings.blank, summary.path, it->second, ValueKind::non_blank_string)) {
    return;
  }
  summary.declared_settings.insert(DeclaredSetting::ModelName);
  // Surrounding Unicode white space is cut before the form check, and the message shows the
  // trimmed text. Example: " openai/gpt " checks as "openai/gpt" and passes.
  const std::string name(text::trim_unicode_whitespace(it->second.as_string()));
  if (is_model_reference(name)) return;
  push_finding(ctx, findings.not_reference, summary.path, {summary.name, name});
}

void check_model_number(const json::JsonObject& model, const ModelNumber& number, const std::string& path,
                        CheckContext& ctx) {
  auto it = model.find(number.key);
  if (it == model.end()) return;
  // temperature alone accepts fractions; the integer settings compare a
  // whole number (3.0 counts as 3) with their minimum.
  const bool fractions = number.key == "temperature";
  // max_tokens and timeout_ms need at least 1, the other three at least 0.
  const double minimum = number.positive ? 1.0 : 0.0;
  const json::JsonValue& value = it->second;
  // A value that is not a number, such as the string "5", falls through to the finding.
  if (value.is_number()) {
    const double d = value.as_double();
    // isfinite rejects NaN and infinities. For integers, trunc(d) == d keeps whole numbers only.
    // Example: timeout_ms 1500.0 passes, 1500.5 does not.
    if (std::isfinite(d) && d >= minimum && (fractions || std::trunc(d) == d)) return;
  }
  push_finding(ctx, number.finding, path);
}

void check_legacy_model(const json::JsonValue& model, AgentSummary& summary, CheckContext& ctx) {
  const std::string& path = summary.path;
  // A model that is not a mapping is reported once, and none of its fields are checked.
  if (report_wrong_kind(ctx, kModelInvalid, path, model, ValueKind::object)) return;
  const auto& mapping = model.as_object();
  report_unknown_fields(ctx, kModelKeyUnknown, path, mapping, kModelFields);
  check_model_name(mapping, "name", kModelNameFindings, summary, ctx);
  check_thinking_level(mapping, kModelThinkingLevel, path, ctx);
  // Each of the five numbers is checked on its own, so one mapping can raise several number
  // findings.
  for (const ModelNumber& number : kModelNumbers) check_model_number(mapping, number, path, ctx);
  if (auto it = mapping.find("cache_retention"); it != mapping.end() && !is_string_in(it->second, kCacheRetentions)) {
    push_finding(ctx, kModelCacheRetention, path);
  }
  // The providers check runs in the legacy form, with the openrouter routing keys compared and
  // vercel_ai_gateway treated as unknown.
  check_provider_options(model.find("providers"), path, ctx, false);
}

void check_ai(const json::JsonValue& ai, AgentSummary& summary, CheckContext& ctx) {
  const std::string& path = summary.path;
  if (report_wrong_kind(ctx, kAiInvalid, path, ai, ValueKind::object)) return;
  const auto& mapping = ai.as_object();
  report_unknown_fields(ctx, kAiKeyUnknown, path, mapping, kAiFields);
  check_model_name(mapping, "model", kAiModelFindings, summary, ctx);
  check_thinking_level(mapping, kAiThinkingLevel, path, ctx);
  // options is optional; nothing is checked when it is absent.
  if (const auto* options = ai.find("options")) {
    // An options value that is no mapping ends the check of ai: its
    // providers are not looked at.
    if (report_wrong_kind(ctx, kAiOptionsInvalid, path, *options, ValueKind::object)) return;
    // Example: "apiKey" is reported as not snake_case, "api_key" as host-owned, and "top_p"
    // passes.
    for (const auto& [key, value] : options->as_object()) {
      if (!is_snake_case_key(key)) {
        push_finding(ctx, kAiOptionsKeyInvalid, path, {key});
      } else if (is_in_table(kHostOwnedAiOptions, key)) {
        push_finding(ctx, kAiOptionsKeyBlocked, path, {key});
      }
    }
  }
  // The ai form allows vercel_ai_gateway and skips the openrouter routing key list.
  check_provider_options(ai.find("providers"), path, ctx, true);
}

// The routing mapping of one provider entry; nullptr when absent or reported
// as no mapping.
const json::JsonObject* routing_of(const json::JsonObject& entry, const std::string& path, CheckContext& ctx,
                                   const RoutedProviderFindings& findings) {
  auto it = entry.find("routing");
  // An absent routing raises nothing and returns nullptr, like one that was reported.
  if (it == entry.end() || report_wrong_kind(ctx, findings.routing_invalid, path, it->second, ValueKind::object)) {
    return nullptr;
  }
  return &it->second.as_object();
}

// An entry of providers whose only allowed key is routing; nullptr when the
// entry is no mapping, which ends the provider check.
const json::JsonObject* routed_provider(const json::JsonValue& value, const std::string& path, CheckContext& ctx,
                                        const RoutedProviderFindings& findings) {
  // Unknown keys are reported, but the entry is still returned so its routing gets checked.
  if (report_wrong_kind(ctx, findings.invalid, path, value, ValueKind::object)) return nullptr;
  report_unknown_fields(ctx, findings.key_unknown, path, value.as_object(), kRoutedProviderFields);
  return &value.as_object();
}

}  // namespace

bool is_model_reference(std::string_view text) {
  // Only the first slash splits provider from model id. The id after it must be non-empty but is
  // not looked at further. Example: "a/b/c" passes with provider "a", while "/x" and "x/" fail
  // here.
  const auto slash = text.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size()) return false;
  const std::string_view provider = text.substr(0, slash);
  // The provider part is walked character by character in UTF-8; a colon or any Unicode
  // white-space character in it fails the reference. Example: "open ai/x" fails.
  for (std::size_t i = 0; i < provider.size();) {
    const text::Utf8Char c = text::decode_utf8(provider, i);
    if (c.code_point == U':' || (c.valid && text::is_unicode_white_space(c.code_point))) return false;
    i += c.size;
  }
  return true;
}

void check_provider_options(const json::JsonValue* providers, const std::string& path, CheckContext& ctx,
                            bool ai_form) {
  // An absent providers key passes. A present one that is not a mapping is reported and nothing
  // inside it is checked.
  if (providers == nullptr || report_wrong_kind(ctx, kProvidersInvalid, path, *providers, ValueKind::object)) return;
  const auto& mapping = providers->as_object();
  if (ai_form) {
    report_unknown_fields(ctx, kAiProvidersKeyUnknown, path, mapping, kAiProviderFields);
  } else {
    report_unknown_fields(ctx, kModelProvidersKeyUnknown, path, mapping, kModelProviderFields);
  }

  // The ai form reports openrouter and anthropic under the legacy codes.
  if (const auto* openrouter = providers->find("openrouter")) {
    // An openrouter value that is not a mapping returns from the whole function, so anthropic and
    // vercel_ai_gateway are then not checked.
    const auto* entry = routed_provider(*openrouter, path, ctx, kOpenRouterFindings);
    if (entry == nullptr) return;
    const auto* routing = routing_of(*entry, path, ctx, kOpenRouterFindings);
    if (routing != nullptr && !ai_form) {
      report_unknown_fields(ctx, kOpenRouterRoutingKeyUnknown, path, *routing, kOpenRouterRoutingFields);
    }
  }

  if (const auto* anthropic = providers->find("anthropic")) {
    // Likewise, an anthropic value that is not a mapping ends the check before vercel_ai_gateway.
    if (report_wrong_kind(ctx, kAnthropicInvalid, path, *anthropic, ValueKind::object)) return;
    report_unknown_fields(ctx, kAnthropicKeyUnknown, path, anthropic->as_object(), kAnthropicProviderFields);
    // betas must be an array of non-blank strings and context_management a mapping; the two are
    // reported independently.
    report_wrong_kind(ctx, kAnthropicBetasInvalid, path, anthropic->find("betas"), ValueKind::non_blank_string_array);
    report_wrong_kind(ctx, kAnthropicContextManagementInvalid, path, anthropic->find("context_management"),
                      ValueKind::object);
  }

  if (!ai_form) return;
  if (const auto* gateway = providers->find("vercel_ai_gateway")) {
    const auto* entry = routed_provider(*gateway, path, ctx, kGatewayFindings);
    if (entry == nullptr) return;
    const auto* routing = routing_of(*entry, path, ctx, kGatewayFindings);
    if (routing != nullptr && routing->contains("byok")) {
      push_finding(ctx, kGatewayRoutingKeyBlocked, path);
    }
  }
}

std::optional<AgentSummary> check_agent_file(const std::string& path, CheckContext& ctx) {
  auto file = ctx.files.find(path);
  // Both a path missing from the snapshot and a file the host did not read (null content) count as
  // unreadable.
  if (file == ctx.files.end() || !file->second) {
    push_finding(ctx, kUnreadable, path);
    return std::nullopt;
  }
  // On a YAML failure the finding is pushed by read_yaml_or_report, and no summary is made.
  const auto read = read_yaml_or_report(ctx, kYamlMalformed, path, *file->second);
  if (!read) return std::nullopt;
  const json::JsonValue& document = *read;
  if (report_wrong_kind(ctx, kInvalid, path, document, ValueKind::object)) return std::nullopt;
  const auto& agent = document.as_object();
  // Unknown top-level keys are reported, but the check goes on with the known ones.
  report_unknown_fields(ctx, kKeyUnknown, path, agent, kAgentFields);

  const auto* name = document.find("name");
  // Absent, or a string that is blank, counts as missing. A value of another kind, such as name:
  // 5, passes here and is reported as not a string on the next line.
  if (name == nullptr || (name->is_string() && text::is_blank(name->as_string()))) {
    push_finding(ctx, kNameMissing, path);
    return std::nullopt;
  }
  if (report_wrong_kind(ctx, kNameNotString, path, *name, ValueKind::string)) return std::nullopt;
  AgentSummary summary;
  summary.name = name->as_string();
  summary.path = path;
  // A non-kebab name is reported, yet the summary keeps it and is returned, so later checks still
  // see the agent.
  if (!text::is_kebab_case(summary.name)) {
    push_finding(ctx, kNameForm, path);
  }

  // An absent description raises nothing; a present non-string is reported.
  report_wrong_kind(ctx, kDescriptionInvalid, path, document.find("description"), ValueKind::string);

  // summary.from is set only for a non-blank string, even one that fails the kebab-case form.
  if (const auto* from = document.find("from");
      from != nullptr && !report_wrong_kind(ctx, kFromBlank, path, *from, ValueKind::non_blank_string)) {
    summary.from = from->as_string();
    if (!text::is_kebab_case(*summary.from)) {
      push_finding(ctx, kFromForm, path);
    }
  }

  const auto* model = document.find("model");
  const auto* ai = document.find("ai");
  // The conflict is reported, and then both mappings are checked on their own, each able to mark
  // ModelName as declared.
  if (model != nullptr && ai != nullptr) {
    push_finding(ctx, kAiModelConflict, path);
  }
  if (model != nullptr) check_legacy_model(*model, summary, ctx);
  if (ai != nullptr) check_ai(*ai, summary, ctx);

  // Session and tool fields are checked last, with the summary filled so far.
  check_agent_session_and_tools(agent, path, summary, ctx);
  // Returned whatever findings the steps after the name produced; only the early returns above
  // give nullopt.
  return summary;
}

}  // namespace check
