#pragma once
// The rules a judge definition answers to, in one place: its limits, the
// keys each of its mappings may hold, the word and URL tests, and what its
// gate `on` may hold. The strict parse, the schema and the Recipe check all
// read them from here; each writes its own failure texts.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json/value.h"
#include "text/ascii.h"
#include "text/unicode.h"
#include "url/url.h"

namespace judges::rules {

// ---- Limits ---------------------------------------------------------------

inline constexpr std::size_t kMaxNameChars = 255;          // Unicode characters
inline constexpr std::size_t kMaxDescriptionChars = 2000;  // Unicode characters
inline constexpr std::size_t kMaxSlugBytes = 64;           // provider and reasoning effort
inline constexpr std::size_t kMaxModelBytes = 255;

inline constexpr double kMinTemperature = 0.0;
inline constexpr double kMaxTemperature = 2.0;

// An inclusive range of an unsigned field.
struct UnsignedRange {
  std::uint64_t minimum;
  std::uint64_t maximum;
  constexpr bool contains(std::uint64_t v) const { return v >= minimum && v <= maximum; }
};

inline constexpr UnsignedRange kMaxTokens{1, 131072};
inline constexpr UnsignedRange kTimeoutMs{1, 600000};
inline constexpr UnsignedRange kMaxRetries{0, 10};
inline constexpr UnsignedRange kMaxRetryDelayMs{0, 60000};

// ---- Keys -------------------------------------------------------------------
// Each mapping's keys in record order (the order failures list them and the
// schema describes them). A definition also takes its older key `judge`
// for `name`.

inline constexpr std::array<std::string_view, 6> kDefinitionKeys = {"judge", "name", "description",
                                                                    "on",    "llm",  "instructions"};
inline constexpr std::array<std::string_view, 5> kDefinitionFields = {"name", "description", "on", "llm",
                                                                      "instructions"};
inline constexpr std::array<std::string_view, 5> kLlmKeys = {"provider", "model", "request", "transport", "local"};
inline constexpr std::array<std::string_view, 3> kRequestKeys = {"temperature", "max_tokens", "reasoning_effort"};
inline constexpr std::array<std::string_view, 3> kTransportKeys = {"timeout_ms", "max_retries", "max_retry_delay_ms"};
inline constexpr std::array<std::string_view, 2> kLocalKeys = {"base_url", "api_key_env"};

// The same keys in byte order, as the check lists them in its help.
template <std::size_t N>
constexpr std::array<std::string_view, N> sorted(std::array<std::string_view, N> keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

inline constexpr auto kDefinitionKeysSorted = sorted(kDefinitionKeys);
inline constexpr auto kLlmKeysSorted = sorted(kLlmKeys);
inline constexpr auto kRequestKeysSorted = sorted(kRequestKeys);
inline constexpr auto kTransportKeysSorted = sorted(kTransportKeys);
inline constexpr auto kLocalKeysSorted = sorted(kLocalKeys);

// ---- Word tests ---------------------------------------------------------------

// 1 to 64 lower-case ASCII letters, digits and '-'.
inline bool is_provider(std::string_view s) { return text::is_lower_slug(s, true, kMaxSlugBytes); }
// 1 to 64 lower-case ASCII letters and '-'.
inline bool is_reasoning_effort(std::string_view s) { return text::is_lower_slug(s, false, kMaxSlugBytes); }
// Not blank, at most 255 bytes, and no Unicode white space at either end.
inline bool is_model(std::string_view s) {
  const std::string_view trimmed = text::trim_unicode_whitespace(s);
  return !trimmed.empty() && s.size() <= kMaxModelBytes && trimmed.size() == s.size();
}
// An environment variable name: ASCII identifier characters only.
inline bool is_api_key_env(std::string_view s) { return text::is_ascii_identifier(s); }
// The same test as a JSON Schema pattern.
inline constexpr std::string_view kApiKeyEnvPattern = "^[A-Za-z_][A-Za-z0-9_]*$";
inline bool is_temperature(double t) { return std::isfinite(t) && t >= kMinTemperature && t <= kMaxTemperature; }

// ---- The local endpoint -------------------------------------------------------

// The first rule a parsed base URL breaks, in the order the strict parse
// reports them.
enum class BaseUrlProblem : std::uint8_t {
  none,
  not_http_with_host,  // neither http nor https, or no host
  credentials,
  query_or_fragment,
  http_off_loopback,  // plain http to a host other than the exact loopback names
};

inline BaseUrlProblem base_url_problem(const url::Url& u) {
  const bool has_host = u.host.kind != url::HostKind::none && u.host.kind != url::HostKind::empty;
  if ((u.scheme != "http" && u.scheme != "https") || !has_host) return BaseUrlProblem::not_http_with_host;
  if (!u.username.empty() || !u.password.empty()) return BaseUrlProblem::credentials;
  if (u.query || u.fragment) return BaseUrlProblem::query_or_fragment;
  if (u.scheme != "https" && !url::is_exact_loopback_host(u.host)) return BaseUrlProblem::http_off_loopback;
  return BaseUrlProblem::none;
}

// ---- The gate ---------------------------------------------------------------
// `on` is null or an empty mapping (the judge always applies), or a list of
// matchers: mappings with the keys `event` (one of the event kinds) and,
// optionally, `match` (field paths to values). The platform fills in some
// field paths itself, and a gate may not match on them: the two whole paths
// below, and any path whose last '.'-separated segment is pattern_id.

inline constexpr std::string_view kEventKey = "event";
inline constexpr std::string_view kMatchKey = "match";
inline constexpr std::array<std::string_view, 2> kMatcherKeys = {kEventKey, kMatchKey};
inline constexpr std::array<std::string_view, 3> kGateEvents = {"message", "tool", "feedback"};
inline constexpr std::array<std::string_view, 2> kPlatformContextPaths = {"environment", "runtime_group"};
inline constexpr std::string_view kPatternIdSegment = "pattern_id";

inline bool gate_always_applies(const json::JsonValue& on) {
  return on.is_null() || (on.is_object() && on.as_object().empty());
}

// Exact and case-sensitive, as are the path tests below.
inline bool is_gate_event(std::string_view kind) { return std::ranges::find(kGateEvents, kind) != kGateEvents.end(); }

// The first rule a match field path breaks, in the order the strict parse
// reports them.
enum class MatchFieldProblem : std::uint8_t {
  none,
  empty,
  platform_context,  // one of kPlatformContextPaths
  pattern_id,        // last segment kPatternIdSegment
};

inline MatchFieldProblem match_field_problem(std::string_view path) {
  if (path.empty()) return MatchFieldProblem::empty;
  if (std::ranges::find(kPlatformContextPaths, path) != kPlatformContextPaths.end()) {
    return MatchFieldProblem::platform_context;
  }
  const std::size_t segment = kPatternIdSegment.size();
  if (path.ends_with(kPatternIdSegment) && (path.size() == segment || path[path.size() - segment - 1] == '.')) {
    return MatchFieldProblem::pattern_id;
  }
  return MatchFieldProblem::none;
}

}  // namespace judges::rules
