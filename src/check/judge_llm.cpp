// The model settings `llm` of a judge file: provider and model, the request
// and transport overrides and the optional local endpoint. Values are tested
// as written (a provider is not trimmed); an integer field takes only an
// unsigned integer number, so 5.0, -1 and "5" are refused.

#include <array>
#include <cstdint>
#include <string>

#include "check/judge_file_steps.h"
#include "judges/rules.h"
#include "url/url.h"

namespace check::judge_file {

namespace {

namespace rules = judges::rules;

// The four unknown-field rows share their message and hint and differ only in finding id, so an
// extra key under request, transport, local or llm itself is reported under its own id.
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
// Built from kBaseUrlMissing with its own message and hint; base_url_finding chooses among these
// three rows according to how far the value gets through parsing and the endpoint rules.
constexpr FindingRow kBaseUrlUnparsed =
    kBaseUrlMissing.variant("Judge llm.local.base_url is not a valid URL", "set an absolute HTTP(S) URL with a host");
constexpr FindingRow kBaseUrlRefused = kBaseUrlMissing.variant(
    "Judge llm.local.base_url must use HTTP(S), contain no credentials/query/fragment, and use HTTPS outside localhost",
    "use an HTTPS OpenAI-compatible endpoint or an HTTP loopback URL");
constexpr FindingRow kApiKeyEnvInvalid{
    "judge.llm.local.api_key_env_invalid", "Judge llm.local.api_key_env must be an environment variable name",
    "use ASCII letters, digits, and underscores, starting with a letter or underscore"};

// A transport field with its range.
struct TransportLimit {
  // Key looked up in the transport mapping and named nowhere else in check_transport.
  const char* key;
  // Bounds applied through rules::UnsignedRange::contains to the value read by as_unsigned.
  rules::UnsignedRange range;
  // Row pushed at the judge path when the key is present but its value fails is_unsigned_in.
  FindingRow finding;
};
// check_transport walks this table in order and checks each present key on its own, so two bad
// fields give two findings. A new transport field needs a row here and its key in
// rules::kTransportKeysSorted, the list that report_unknown_fields compares against.
constexpr std::array<TransportLimit, 3> kTransportLimits = {{
    {"timeout_ms",
     rules::kTimeoutMs,
     {"judge.llm.transport.timeout_ms_invalid",
      "Judge llm.transport.timeout_ms must be an integer between 1 and 600000",
      "use a timeout from 1 ms through 10 minutes"}},
    {"max_retries",
     rules::kMaxRetries,
     {"judge.llm.transport.max_retries_invalid", "Judge llm.transport.max_retries must be an integer between 0 and 10",
      "use at most 10 transport retries"}},
    {"max_retry_delay_ms",
     rules::kMaxRetryDelayMs,
     {"judge.llm.transport.max_retry_delay_ms_invalid",
      "Judge llm.transport.max_retry_delay_ms must be an integer between 0 and 60000",
      "use a retry delay cap no greater than 60 seconds"}},
}};

// A string that passes the test.
bool is_string_where(const json::JsonValue& v, bool (*test)(std::string_view)) {
  // The && short-circuits, so test and as_string are reached only for a string; a number, null or
  // mapping returns false without calling the predicate.
  return v.is_string() && test(v.as_string());
}

bool is_unsigned_in(const json::JsonValue& v, rules::UnsignedRange range) {
  // The kind must be unsigned_integer itself, so a value whose number lies inside the range but
  // that was read as another number kind still fails; contains sees only as_unsigned.
  return v.kind() == json::JsonKind::unsigned_integer && range.contains(v.as_unsigned());
}

// A request that is not a mapping yields only kRequestInvalid, because the early return skips
// every field check. Unknown keys are reported but do not stop the three known fields from being
// checked.
void check_request(CheckContext& ctx, const std::string& path, const json::JsonValue& request) {
  if (report_wrong_kind(ctx, kRequestInvalid, path, request, ValueKind::object)) return;
  report_unknown_fields(ctx, kUnknownLlmRequestField, path, request.as_object(), rules::kRequestKeysSorted,
                        "judge llm.request");
  if (const json::JsonValue* t = request.find("temperature")) {
    // Any number kind passes the first test and is compared as a double, so an integer 1 is
    // checked as 1.0. Unlike max_tokens and reasoning_effort, an explicit null is not exempt: it
    // is not a number and is refused.
    if (!t->is_number() || !rules::is_temperature(t->as_double())) {
      push_finding(ctx, kTemperatureInvalid, path);
    }
  }
  const json::JsonValue* max_tokens = request.find("max_tokens");
  // Explicit null counts as no override. Otherwise the value must be an unsigned integer that
  // rules::kMaxTokens contains, so 0, a negative number, a decimal and a quoted number all give
  // kMaxTokensInvalid.
  if (max_tokens != nullptr && !max_tokens->is_null() && !is_unsigned_in(*max_tokens, rules::kMaxTokens)) {
    push_finding(ctx, kMaxTokensInvalid, path);
  }
  const json::JsonValue* effort = request.find("reasoning_effort");
  // Same null exemption as max_tokens; a number or other non-string fails is_string_where before
  // rules::is_reasoning_effort is consulted.
  if (effort != nullptr && !effort->is_null() && !is_string_where(*effort, rules::is_reasoning_effort)) {
    push_finding(ctx, kReasoningEffortInvalid, path);
  }
}

// There is no null exemption here: a null timeout_ms is not an unsigned_integer, so it gets that
// entry's finding. Every finding uses the judge path, so the message text is what tells the fields
// apart.
void check_transport(CheckContext& ctx, const std::string& path, const json::JsonValue& transport) {
  if (report_wrong_kind(ctx, kTransportInvalid, path, transport, ValueKind::object)) return;
  report_unknown_fields(ctx, kUnknownLlmTransportField, path, transport.as_object(), rules::kTransportKeysSorted,
                        "judge llm.transport");
  for (const TransportLimit& limit : kTransportLimits) {
    const json::JsonValue* v = transport.find(limit.key);
    if (v != nullptr && !is_unsigned_in(*v, limit.range)) push_finding(ctx, limit.finding, path);
  }
}

// Returns a pointer to one of the static rows, or nullptr when the URL is acceptable. Absent or
// non-string gives kBaseUrlMissing, a string that url::parse_url rejects gives kBaseUrlUnparsed,
// and a parsed URL that breaks any endpoint rule gives kBaseUrlRefused.
const FindingRow* base_url_finding(const json::JsonValue* base_url) {
  if (base_url == nullptr || !base_url->is_string()) return &kBaseUrlMissing;
  auto parsed = url::parse_url(base_url->as_string());
  if (!parsed) return &kBaseUrlUnparsed;
  // Every broken rule of the endpoint has the one finding.
  if (rules::base_url_problem(*parsed) != rules::BaseUrlProblem::none) return &kBaseUrlRefused;
  return nullptr;
}

// base_url and api_key_env are both required and checked independently, so a local mapping with
// neither key yields two findings.
void check_local(CheckContext& ctx, const std::string& path, const json::JsonValue& local) {
  if (report_wrong_kind(ctx, kLocalInvalid, path, local, ValueKind::object)) return;
  report_unknown_fields(ctx, kUnknownLlmLocalField, path, local.as_object(), rules::kLocalKeysSorted,
                        "judge llm.local");
  if (const FindingRow* f = base_url_finding(local.find("base_url"))) push_finding(ctx, *f, path);
  const json::JsonValue* key_env = local.find("api_key_env");
  // An absent api_key_env is reported with the same row as a malformed one, because the nullptr
  // case is tested first in the same condition.
  if (key_env == nullptr || !is_string_where(*key_env, rules::is_api_key_env)) {
    push_finding(ctx, kApiKeyEnvInvalid, path);
  }
}

}  // namespace

// An absent llm gives only kLlmMissing and a non-mapping gives only kLlmInvalid. Otherwise each
// field is checked on its own, so a single judge can collect several findings, all at the same
// path.
void check_llm(CheckContext& ctx, const std::string& path, const json::JsonValue& judge) {
  const json::JsonValue* llm = judge.find("llm");
  if (llm == nullptr) {
    push_finding(ctx, kLlmMissing, path);
    return;
  }
  if (report_wrong_kind(ctx, kLlmInvalid, path, *llm, ValueKind::object)) return;
  const json::JsonObject& fields = llm->as_object();
  report_unknown_fields(ctx, kUnknownLlmField, path, fields, rules::kLlmKeysSorted, "judge llm");
  // A mapping with no entries gets kModelMissing here and nothing else, since every later lookup
  // would find nothing.
  if (fields.empty()) {
    push_finding(ctx, kModelMissing, path);
    return;
  }
  const json::JsonValue* provider = llm->find("provider");
  // provider may be omitted, but a null provider is not treated as omitted: null is not a string
  // and gives kProviderInvalid.
  if (provider != nullptr && !is_string_where(*provider, rules::is_provider)) {
    push_finding(ctx, kProviderInvalid, path);
  }
  const json::JsonValue* model = llm->find("model");
  // A null model is reported as missing rather than invalid; any other non-string, or a string
  // rejected by rules::is_model, is invalid.
  if (model == nullptr || model->is_null()) {
    push_finding(ctx, kModelMissing, path);
  } else if (!is_string_where(*model, rules::is_model)) {
    push_finding(ctx, kModelInvalid, path);
  }
  // request and transport have no null exemption, so a null value still goes to check_request or
  // check_transport and fails its mapping test there.
  if (const json::JsonValue* request = llm->find("request")) check_request(ctx, path, *request);
  if (const json::JsonValue* transport = llm->find("transport")) check_transport(ctx, path, *transport);
  const json::JsonValue* local = llm->find("local");
  // Unlike request and transport, a null local is treated the same as an omitted one.
  if (local != nullptr && !local->is_null()) check_local(ctx, path, *local);
}

}  // namespace check::judge_file
