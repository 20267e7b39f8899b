// The model settings `llm` of a judge file: provider and model, the request
// and transport overrides and the optional local endpoint. Values are tested
// as written (a provider is not trimmed); an integer field takes only an
// unsigned integer number, so 5.0, -1 and "5" are refused.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "check/judge_file_steps.h"
#include "text/ascii.h"
#include "text/unicode.h"
#include "url/url.h"

namespace check::judge_file {

namespace {

constexpr std::array<std::string_view, 5> kLlmFields = {"local", "model", "provider", "request", "transport"};
constexpr std::array<std::string_view, 3> kRequestFields = {"max_tokens", "reasoning_effort", "temperature"};
constexpr std::array<std::string_view, 3> kTransportFields = {"max_retries", "max_retry_delay_ms", "timeout_ms"};
constexpr std::array<std::string_view, 2> kLocalFields = {"api_key_env", "base_url"};

constexpr std::size_t kMaxSlugBytes = 64;
constexpr std::size_t kMaxModelBytes = 255;

constexpr FindingRow kUnknownLlmRequestField{"judge.llm.request.unknown_field", "{} contains unknown field '{}'",
                                             "supported fields: {}"};
constexpr FindingRow kUnknownLlmTransportField{"judge.llm.transport.unknown_field", "{} contains unknown field '{}'",
                                               "supported fields: {}"};
constexpr FindingRow kUnknownLlmLocalField{"judge.llm.local.unknown_field", "{} contains unknown field '{}'",
                                           "supported fields: {}"};
constexpr FindingRow kUnknownLlmField{"judge.llm.unknown_field", "{} contains unknown field '{}'",
                                      "supported fields: {}"};
constexpr FindingRow kLlmMissing{"judge.llm_missing", "Judge definition must declare llm.model",
                                 "add `llm:` with a non-empty `model`"};
constexpr FindingRow kLlmInvalid{"judge.llm_invalid", "Judge llm must be a mapping",
                                 "declare provider/model and optional request, transport, and local mappings"};
constexpr FindingRow kProviderInvalid{"judge.llm.provider_invalid",
                                      "Judge llm.provider must be a lowercase provider slug",
                                      "use 1-64 lowercase ASCII letters, digits, or hyphens, or omit it for openai"};
constexpr FindingRow kModelMissing{"judge.llm.model_missing", "Judge llm.model is required",
                                   "set llm.model to the provider's model identifier"};
constexpr FindingRow kModelInvalid{"judge.llm.model_invalid",
                                   "Judge llm.model must be a non-empty string without surrounding whitespace",
                                   "set llm.model to a model identifier containing at most 255 bytes"};
constexpr FindingRow kRequestInvalid{"judge.llm.request_invalid", "Judge llm.request must be a mapping",
                                     "declare only temperature, max_tokens, and reasoning_effort overrides"};
constexpr FindingRow kTemperatureInvalid{"judge.llm.request.temperature_invalid",
                                         "Judge llm.request.temperature must be a number between 0 and 2",
                                         "remove the override for the default 0, or use a value from 0 through 2"};
constexpr FindingRow kMaxTokensInvalid{"judge.llm.request.max_tokens_invalid",
                                       "Judge llm.request.max_tokens must be an integer between 1 and 131072",
                                       "choose a bounded maximum output token count"};
constexpr FindingRow kReasoningEffortInvalid{"judge.llm.request.reasoning_effort_invalid",
                                             "Judge llm.request.reasoning_effort must be a lowercase slug",
                                             "use 1-64 lowercase ASCII letters or hyphens"};
constexpr FindingRow kTransportInvalid{"judge.llm.transport_invalid", "Judge llm.transport must be a mapping",
                                       "declare timeout_ms, max_retries, and/or max_retry_delay_ms"};
constexpr FindingRow kLocalInvalid{"judge.llm.local_invalid", "Judge llm.local must be a mapping",
                                   "declare base_url and api_key_env, or omit local"};
constexpr FindingRow kBaseUrlMissing{"judge.llm.local.base_url_invalid",
                                     "Judge llm.local.base_url must be an HTTP(S) URL with a host",
                                     "set an OpenAI-compatible endpoint URL"};
constexpr FindingRow kBaseUrlUnparsed = kBaseUrlMissing.variant("Judge llm.local.base_url is not a valid URL",
                                                                "set an absolute HTTP(S) URL with a host");
constexpr FindingRow kBaseUrlRefused = kBaseUrlMissing.variant(
    "Judge llm.local.base_url must use HTTP(S), contain no credentials/query/fragment, and use HTTPS outside localhost",
    "use an HTTPS OpenAI-compatible endpoint or an HTTP loopback URL");
constexpr FindingRow kApiKeyEnvInvalid{
    "judge.llm.local.api_key_env_invalid", "Judge llm.local.api_key_env must be an environment variable name",
    "use ASCII letters, digits, and underscores, starting with a letter or underscore"};

// A transport field with its range.
struct TransportLimit {
  const char* key;
  std::uint64_t minimum;
  std::uint64_t maximum;
  FindingRow finding;
};
constexpr std::array<TransportLimit, 3> kTransportLimits = {{
    {"timeout_ms", 1, 600000,
     {"judge.llm.transport.timeout_ms_invalid",
      "Judge llm.transport.timeout_ms must be an integer between 1 and 600000",
      "use a timeout from 1 ms through 10 minutes"}},
    {"max_retries", 0, 10,
     {"judge.llm.transport.max_retries_invalid", "Judge llm.transport.max_retries must be an integer between 0 and 10",
      "use at most 10 transport retries"}},
    {"max_retry_delay_ms", 0, 60000,
     {"judge.llm.transport.max_retry_delay_ms_invalid",
      "Judge llm.transport.max_retry_delay_ms must be an integer between 0 and 60000",
      "use a retry delay cap no greater than 60 seconds"}},
}};

// A text of 1 to 64 bytes, each a lower-case ASCII letter, '-' or (with
// digits) a digit.
bool is_slug(const json::JsonValue& v, bool digits) {
  return v.is_string() && text::is_lower_slug(v.as_string(), digits, kMaxSlugBytes);
}

bool is_unsigned_in(const json::JsonValue& v, std::uint64_t minimum, std::uint64_t maximum) {
  return v.kind() == json::JsonKind::unsigned_integer && v.as_unsigned() >= minimum && v.as_unsigned() <= maximum;
}

bool is_model(const json::JsonValue& v) {
  if (!v.is_string()) return false;
  const std::string& s = v.as_string();
  return !text::is_blank(s) && s.size() <= kMaxModelBytes && text::trim_unicode_whitespace(s).size() == s.size();
}

bool is_identifier(const json::JsonValue& v) { return v.is_string() && text::is_ascii_identifier(v.as_string()); }

void check_request(CheckContext& ctx, const std::string& path, const json::JsonValue& request) {
  if (!request.is_object()) {
    push_finding(ctx, kRequestInvalid, path);
    return;
  }
  const json::JsonObject& fields = request.as_object();
  report_unknown_fields(ctx, kUnknownLlmRequestField, path, fields, kRequestFields, "judge llm.request");
  if (const json::JsonValue* t = member(fields, "temperature")) {
    if (!t->is_number() || !std::isfinite(t->as_double()) || t->as_double() < 0.0 || t->as_double() > 2.0) {
      push_finding(ctx, kTemperatureInvalid, path);
    }
  }
  const json::JsonValue* max_tokens = member(fields, "max_tokens");
  if (max_tokens != nullptr && !max_tokens->is_null() && !is_unsigned_in(*max_tokens, 1, 131072)) {
    push_finding(ctx, kMaxTokensInvalid, path);
  }
  const json::JsonValue* effort = member(fields, "reasoning_effort");
  if (effort != nullptr && !effort->is_null() && !is_slug(*effort, false)) {
    push_finding(ctx, kReasoningEffortInvalid, path);
  }
}

void check_transport(CheckContext& ctx, const std::string& path, const json::JsonValue& transport) {
  if (!transport.is_object()) {
    push_finding(ctx, kTransportInvalid, path);
    return;
  }
  const json::JsonObject& fields = transport.as_object();
  report_unknown_fields(ctx, kUnknownLlmTransportField, path, fields, kTransportFields, "judge llm.transport");
  for (const TransportLimit& limit : kTransportLimits) {
    const json::JsonValue* v = member(fields, limit.key);
    if (v != nullptr && !is_unsigned_in(*v, limit.minimum, limit.maximum)) push_finding(ctx, limit.finding, path);
  }
}

const FindingRow* base_url_finding(const json::JsonValue* base_url) {
  if (base_url == nullptr || !base_url->is_string()) return &kBaseUrlMissing;
  auto parsed = url::parse_url(base_url->as_string());
  if (!parsed) return &kBaseUrlUnparsed;
  const url::Url& u = *parsed;
  const bool has_host = u.host.kind != url::HostKind::none && u.host.kind != url::HostKind::empty;
  const bool http = u.scheme == "http";
  if (!has_host || (!http && u.scheme != "https") || !u.username.empty() || !u.password.empty() || u.query ||
      u.fragment || (http && !url::is_exact_loopback_host(u.host))) {
    return &kBaseUrlRefused;
  }
  return nullptr;
}

void check_local(CheckContext& ctx, const std::string& path, const json::JsonValue& local) {
  if (!local.is_object()) {
    push_finding(ctx, kLocalInvalid, path);
    return;
  }
  const json::JsonObject& fields = local.as_object();
  report_unknown_fields(ctx, kUnknownLlmLocalField, path, fields, kLocalFields, "judge llm.local");
  if (const FindingRow* f = base_url_finding(member(fields, "base_url"))) push_finding(ctx, *f, path);
  const json::JsonValue* key_env = member(fields, "api_key_env");
  if (key_env == nullptr || !is_identifier(*key_env)) push_finding(ctx, kApiKeyEnvInvalid, path);
}

}  // namespace

void check_llm(CheckContext& ctx, const std::string& path, const json::JsonObject& judge) {
  const json::JsonValue* llm = member(judge, "llm");
  if (llm == nullptr) {
    push_finding(ctx, kLlmMissing, path);
    return;
  }
  if (!llm->is_object()) {
    push_finding(ctx, kLlmInvalid, path);
    return;
  }
  const json::JsonObject& fields = llm->as_object();
  report_unknown_fields(ctx, kUnknownLlmField, path, fields, kLlmFields, "judge llm");
  if (fields.empty()) {
    push_finding(ctx, kModelMissing, path);
    return;
  }
  if (const json::JsonValue* provider = member(fields, "provider"); provider != nullptr && !is_slug(*provider, true)) {
    push_finding(ctx, kProviderInvalid, path);
  }
  const json::JsonValue* model = member(fields, "model");
  if (model == nullptr || model->is_null()) {
    push_finding(ctx, kModelMissing, path);
  } else if (!is_model(*model)) {
    push_finding(ctx, kModelInvalid, path);
  }
  if (const json::JsonValue* request = member(fields, "request")) check_request(ctx, path, *request);
  if (const json::JsonValue* transport = member(fields, "transport")) check_transport(ctx, path, *transport);
  const json::JsonValue* local = member(fields, "local");
  if (local != nullptr && !local->is_null()) check_local(ctx, path, *local);
}

}  // namespace check::judge_file
