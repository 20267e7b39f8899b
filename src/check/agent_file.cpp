// check_agent_file and the model settings of an agent file. The steps run in
// a fixed order and only the three reading failures and an unusable name end
// the check; every other problem is reported and the next field is checked.
// All comparisons with the tables below are exact, on the text as written.

#include "check/agent_file.h"

#include <array>
#include <cmath>
#include <utility>

#include "check/agent_session.h"
#include "text/unicode.h"
#include "yaml/reader.h"

namespace check {

namespace {

constexpr std::array<std::string_view, 11> kAgentFields{
    "name", "from", "description", "model", "ai", "session", "tools", "mcp", "skills", "subagents",
    "system_instructions"};
constexpr std::array<std::string_view, 9> kModelFields{
    "name", "thinking_level", "temperature", "max_tokens", "cache_retention", "timeout_ms", "max_retries",
    "max_retry_delay_ms", "providers"};
constexpr std::array<std::string_view, 4> kAiFields{"model", "thinking_level", "options", "providers"};
constexpr std::array<std::string_view, 7> kThinkingLevels{"off", "minimal", "low", "medium", "high", "xhigh", "max"};
constexpr std::array<std::string_view, 3> kCacheRetentions{"none", "short", "long"};
constexpr std::array<std::string_view, 13> kOpenRouterRoutingFields{
    "allow_fallbacks", "require_parameters", "data_collection", "zdr", "enforce_distillable_text", "order", "only",
    "ignore", "quantizations", "sort", "max_price", "preferred_min_throughput", "preferred_max_latency"};
constexpr std::array<std::string_view, 2> kAnthropicProviderFields{"betas", "context_management"};
// Options the host sets itself; an agent may not set them under ai.options.
constexpr std::array<std::string_view, 21> kHostOwnedAiOptions{
    "env", "fetch", "client", "region", "signal", "api_key", "headers", "profile", "project", "location",
    "reasoning", "on_payload", "session_id", "on_response", "bearer_token", "azure_base_url", "azure_api_version",
    "telemetry_context", "transform_headers", "azure_resource_name", "azure_deployment_name"};

constexpr std::string_view kThinkingLevelHelp = "use off, minimal, low, medium, high, xhigh, or max";
constexpr std::string_view kModelReferenceHelp = "use an available provider and model identifier";
constexpr std::string_view kNameHelp = "set name to the stable identity used by references and telemetry";

// An ASCII lower-case letter, then lower-case letters, digits and single
// underscores, not ending with an underscore.
bool is_snake_case_key(std::string_view key) {
  if (key.empty() || key.front() < 'a' || key.front() > 'z' || key.back() == '_') return false;
  for (std::size_t i = 1; i < key.size(); ++i) {
    const char c = key[i];
    const bool lower_or_digit = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (lower_or_digit) continue;
    if (c != '_' || key[i - 1] == '_') return false;
  }
  return true;
}

bool is_string_in(const json::JsonValue& value, std::span<const std::string_view> table) {
  return value.is_string() && is_in_table(table, value.as_string());
}

// One finding per key outside the table, in the mapping's (ascending) order.
void report_unknown_keys(const json::JsonObject& mapping, std::span<const std::string_view> table,
                         const std::string& path, CheckContext& ctx, std::string_view code,
                         std::string_view message_head, const std::optional<std::string>& help) {
  for (const auto& [key, value] : mapping) {
    if (is_in_table(table, key)) continue;
    push_agent_finding(ctx, path, std::string(code),
                       std::string(message_head) + " contains unknown field '" + key + "'", help);
  }
}

void check_thinking_level(const json::JsonObject& mapping, std::string_view qualified, const std::string& path,
                          CheckContext& ctx) {
  auto it = mapping.find("thinking_level");
  if (it == mapping.end() || is_string_in(it->second, kThinkingLevels)) return;
  push_agent_finding(ctx, path, "agent." + std::string(qualified) + ".thinking_level_invalid",
                     "Agent " + std::string(qualified) + ".thinking_level is unsupported",
                     std::string(kThinkingLevelHelp));
}

// ModelName is declared by any non-blank text, also one that breaks the
// reference form.
void check_model_name(const json::JsonObject& mapping, const std::string& key, std::string_view qualified,
                      AgentSummary& summary, CheckContext& ctx, std::optional<std::string> empty_help) {
  const std::string code = "agent." + std::string(qualified) + "_invalid";
  if (auto name = trimmed_string_field(mapping, key)) {
    summary.declared_settings.insert(DeclaredSetting::ModelName);
    if (is_model_reference(*name)) return;
    push_agent_finding(ctx, summary.path, code,
                       "Recipe agent '" + summary.name + "' has invalid " + std::string(qualified) + " '" + *name +
                           "' - expected '<provider>/<model_id>'",
                       std::string(kModelReferenceHelp));
  } else if (mapping.contains(key)) {
    push_agent_finding(ctx, summary.path, code, "Agent " + std::string(qualified) + " must be a non-empty string",
                       std::move(empty_help));
  }
}

void check_legacy_model(const json::JsonValue& model, AgentSummary& summary, CheckContext& ctx) {
  const std::string& path = summary.path;
  if (!model.is_object()) {
    push_agent_finding(ctx, path, "agent.model_invalid", "Agent model must be an object",
                       "make model a mapping of supported model settings");
    return;
  }
  const auto& mapping = model.as_object();
  report_unknown_keys(mapping, kModelFields, path, ctx, "agent.model_key_unknown", "Agent model",
                      supported_fields_help(kModelFields));
  check_model_name(mapping, "name", "model.name", summary, ctx,
                   "set an available provider and model identifier");
  check_thinking_level(mapping, "model", path, ctx);
  check_model_number(mapping, "temperature", false, path, ctx);
  check_model_number(mapping, "max_tokens", true, path, ctx);
  check_model_number(mapping, "timeout_ms", true, path, ctx);
  check_model_number(mapping, "max_retries", false, path, ctx);
  check_model_number(mapping, "max_retry_delay_ms", false, path, ctx);
  if (auto it = mapping.find("cache_retention"); it != mapping.end() && !is_string_in(it->second, kCacheRetentions)) {
    push_agent_finding(ctx, path, "agent.model.cache_retention_invalid", "Agent model.cache_retention is unsupported",
                       "use none, short, or long");
  }
  check_provider_options(model.find("providers"), path, ctx, false);
}

void check_ai(const json::JsonValue& ai, AgentSummary& summary, CheckContext& ctx) {
  const std::string& path = summary.path;
  if (!ai.is_object()) {
    push_agent_finding(ctx, path, "agent.ai_invalid", "Agent ai must be an object", std::nullopt);
    return;
  }
  const auto& mapping = ai.as_object();
  report_unknown_keys(mapping, kAiFields, path, ctx, "agent.ai_key_unknown", "Agent ai",
                      supported_fields_help(kAiFields));
  check_model_name(mapping, "model", "ai.model", summary, ctx, std::nullopt);
  check_thinking_level(mapping, "ai", path, ctx);
  if (const auto* options = ai.find("options")) {
    // An options value that is no mapping ends the check of ai: its
    // providers are not looked at.
    if (!options->is_object()) {
      push_agent_finding(ctx, path, "agent.ai.options_invalid", "Agent ai.options must be an object", std::nullopt);
      return;
    }
    for (const auto& [key, value] : options->as_object()) {
      if (!is_snake_case_key(key)) {
        push_agent_finding(ctx, path, "agent.ai.options_key_invalid",
                           "Agent ai.options key '" + key + "' must use snake_case", std::nullopt);
      } else if (is_in_table(kHostOwnedAiOptions, key)) {
        push_agent_finding(ctx, path, "agent.ai.options_key_blocked",
                           "Agent ai.options cannot configure host-owned option '" + key + "'", std::nullopt);
      }
    }
  }
  check_provider_options(ai.find("providers"), path, ctx, true);
}

// The routing mapping of one provider entry; nullptr when absent or reported
// as no mapping.
const json::JsonObject* routing_of(const json::JsonObject& entry, const std::string& path, CheckContext& ctx,
                                   std::string_view qualified) {
  auto it = entry.find("routing");
  if (it == entry.end()) return nullptr;
  if (!it->second.is_object()) {
    push_agent_finding(ctx, path, "agent." + std::string(qualified) + ".routing_invalid",
                       "Agent " + std::string(qualified) + ".routing must be an object", std::nullopt);
    return nullptr;
  }
  return &it->second.as_object();
}

// An entry of providers whose only allowed key is routing; nullptr when the
// entry is no mapping, which ends the provider check.
const json::JsonObject* routed_provider(const json::JsonValue& value, const std::string& path, CheckContext& ctx,
                                        std::string_view qualified) {
  const std::string q(qualified);
  if (!value.is_object()) {
    push_agent_finding(ctx, path, "agent." + q + "_invalid", "Agent " + q + " must be an object", std::nullopt);
    return nullptr;
  }
  for (const auto& [key, v] : value.as_object()) {
    if (key == "routing") continue;
    push_agent_finding(ctx, path, "agent." + q + "_key_unknown", "Agent " + q + " contains unknown field '" + key + "'",
                       "use only routing");
  }
  return &value.as_object();
}

}  // namespace

bool is_in_table(std::span<const std::string_view> table, std::string_view value) {
  for (auto entry : table) {
    if (entry == value) return true;
  }
  return false;
}

void push_agent_finding(CheckContext& ctx, const std::string& path, std::string code, std::string message,
                        std::optional<std::string> help) {
  push_diagnostic(ctx, std::move(code), path, std::nullopt, std::move(message), std::move(help));
}

std::string supported_fields_help(std::span<const std::string_view> fields) {
  std::string out = "supported fields: ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ", ";
    out += fields[i];
  }
  return out;
}

bool is_model_reference(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == text.size()) return false;
  const std::string_view provider = text.substr(0, slash);
  for (std::size_t i = 0; i < provider.size();) {
    const text::Utf8Char c = text::decode_utf8(provider, i);
    if (c.code_point == U':' || (c.valid && text::is_unicode_white_space(c.code_point))) return false;
    i += c.size;
  }
  return true;
}

void check_model_number(const json::JsonObject& model, const std::string& key, bool positive,
                        const std::string& path, CheckContext& ctx) {
  auto it = model.find(key);
  if (it == model.end()) return;
  // temperature alone accepts fractions; the integer settings compare a
  // whole number (3.0 counts as 3) with their minimum.
  const bool fractions = key == "temperature";
  const double minimum = positive ? 1.0 : 0.0;
  const json::JsonValue& value = it->second;
  if (value.is_number()) {
    const double d = value.as_double();
    if (std::isfinite(d) && d >= minimum && (fractions || std::trunc(d) == d)) return;
  }
  const std::string expected = fractions ? "a number >= 0" : positive ? "an integer >= 1" : "an integer >= 0";
  push_agent_finding(ctx, path, "agent.model." + key + "_invalid", "Agent model." + key + " must be " + expected,
                     std::nullopt);
}

void check_provider_options(const json::JsonValue* providers, const std::string& path, CheckContext& ctx,
                            bool ai_form) {
  if (providers == nullptr) return;
  if (!providers->is_object()) {
    push_agent_finding(ctx, path, "agent.model.providers_invalid", "Agent model.providers must be an object",
                       std::nullopt);
    return;
  }
  const auto& mapping = providers->as_object();
  for (const auto& [key, value] : mapping) {
    if (key == "openrouter" || key == "anthropic" || (ai_form && key == "vercel_ai_gateway")) continue;
    push_agent_finding(ctx, path, "agent.model.providers_key_unknown",
                       "Agent model.providers contains unknown field '" + key + "'",
                       ai_form ? "use only openrouter, anthropic, and vercel_ai_gateway"
                               : "use only openrouter and anthropic");
  }

  // The ai form reports openrouter and anthropic under the legacy codes.
  if (const auto* openrouter = providers->find("openrouter")) {
    const auto* entry = routed_provider(*openrouter, path, ctx, "model.providers.openrouter");
    if (entry == nullptr) return;
    const auto* routing = routing_of(*entry, path, ctx, "model.providers.openrouter");
    if (routing != nullptr && !ai_form) {
      report_unknown_keys(*routing, kOpenRouterRoutingFields, path, ctx,
                          "agent.model.providers.openrouter.routing_key_unknown", "Agent OpenRouter routing",
                          supported_fields_help(kOpenRouterRoutingFields));
    }
  }

  if (const auto* anthropic = providers->find("anthropic")) {
    if (!anthropic->is_object()) {
      push_agent_finding(ctx, path, "agent.model.providers.anthropic_invalid",
                         "Agent model.providers.anthropic must be an object", std::nullopt);
      return;
    }
    const auto& entry = anthropic->as_object();
    report_unknown_keys(entry, kAnthropicProviderFields, path, ctx, "agent.model.providers.anthropic_key_unknown",
                        "Agent model.providers.anthropic", "use only betas and context_management");
    if (auto it = entry.find("betas"); it != entry.end() && string_array_error(it->second)) {
      push_agent_finding(ctx, path, "agent.model.providers.anthropic_betas_invalid",
                         "Agent model.providers.anthropic.betas must be an array of non-empty strings", std::nullopt);
    }
    if (auto it = entry.find("context_management"); it != entry.end() && !it->second.is_object()) {
      push_agent_finding(ctx, path, "agent.model.providers.anthropic_context_management_invalid",
                         "Agent model.providers.anthropic.context_management must be an object", std::nullopt);
    }
  }

  if (!ai_form) return;
  if (const auto* gateway = providers->find("vercel_ai_gateway")) {
    const auto* entry = routed_provider(*gateway, path, ctx, "ai.providers.vercel_ai_gateway");
    if (entry == nullptr) return;
    const auto* routing = routing_of(*entry, path, ctx, "ai.providers.vercel_ai_gateway");
    if (routing != nullptr && routing->contains("byok")) {
      push_agent_finding(ctx, path, "agent.ai.providers.vercel_ai_gateway.routing_key_blocked",
                         "Agent ai.providers.vercel_ai_gateway.routing cannot configure host-owned field 'byok'",
                         std::nullopt);
    }
  }
}

std::optional<AgentSummary> check_agent_file(const std::string& path, CheckContext& ctx) {
  auto file = ctx.files.find(path);
  if (file == ctx.files.end() || !file->second) {
    push_agent_finding(ctx, path, "agent.unreadable", "Agent YAML content was not provided",
                       "supply agent YAML content to the validator");
    return std::nullopt;
  }
  const std::string& content = *file->second;
  auto read = yaml::read_yaml_value(content, yaml::default_yaml_options());
  if (!read) {
    std::string failure = yaml::yaml_error_text(read.error(), content);
    auto span = yaml_failure_span(failure);
    push_diagnostic(ctx, "agent.yaml_malformed", path, span, "Agent file is not valid YAML: " + failure,
                    "fix the YAML syntax");
    return std::nullopt;
  }
  const json::JsonValue& document = *read;
  if (!document.is_object()) {
    push_agent_finding(ctx, path, "agent.invalid", "Agent file must contain a YAML object",
                       "make the top-level YAML value a mapping");
    return std::nullopt;
  }
  const auto& agent = document.as_object();
  report_unknown_keys(agent, kAgentFields, path, ctx, "agent.key_unknown", "Agent",
                      supported_fields_help(kAgentFields));

  const auto* name = document.find("name");
  if (name == nullptr || (name->is_string() && text::is_blank(name->as_string()))) {
    push_agent_finding(ctx, path, "agent.name_missing", "Agent must declare a non-empty name", std::string(kNameHelp));
    return std::nullopt;
  }
  if (!name->is_string()) {
    push_agent_finding(ctx, path, "agent.name_invalid", "Agent name must be a string", std::string(kNameHelp));
    return std::nullopt;
  }
  AgentSummary summary;
  summary.name = name->as_string();
  summary.path = path;
  if (!text::is_kebab_case(summary.name)) {
    push_agent_finding(ctx, path, "agent.name_invalid", "Agent name must use lowercase kebab-case",
                       "use lowercase letters and numbers separated by single hyphens");
  }

  if (const auto* description = document.find("description"); description && !description->is_string()) {
    push_agent_finding(ctx, path, "agent.description_invalid", "Agent description must be a string",
                       "remove description or provide a string");
  }

  if (const auto* from = document.find("from")) {
    if (from->is_string() && !text::is_blank(from->as_string())) {
      summary.from = from->as_string();
      if (!text::is_kebab_case(*summary.from)) {
        push_agent_finding(ctx, path, "agent.from_invalid", "Agent from must use lowercase kebab-case",
                           "reference an agent by its portable name");
      }
    } else {
      push_agent_finding(ctx, path, "agent.from_invalid", "Agent from must be a non-empty string",
                         "remove the field or reference an existing agent");
    }
  }

  const auto* model = document.find("model");
  const auto* ai = document.find("ai");
  if (model != nullptr && ai != nullptr) {
    push_agent_finding(ctx, path, "agent.ai_model_conflict", "Agent must not declare both ai and model",
                       "use ai; model is retained only for backwards compatibility");
  }
  if (model != nullptr) check_legacy_model(*model, summary, ctx);
  if (ai != nullptr) check_ai(*ai, summary, ctx);

  check_agent_session_fields(agent, path, summary, ctx);
  return summary;
}

}  // namespace check
