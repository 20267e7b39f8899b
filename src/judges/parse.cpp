// The strict judge parse: sort, read, normalize, refuse repeated names. The
// normalizer's rules run in a fixed order and the first failure is the
// answer, so a source with several problems always reports the same one.

#include "judges/parse.h"

#include <algorithm>
#include <array>
#include <set>

#include "json/writer.h"
#include "judges/gate_literals.h"
#include "judges/reader.h"
#include "judges/rules.h"
#include "regex/gate_pattern.h"
#include "text/byte_order.h"
#include "text/unicode.h"
#include "url/url.h"
#include "yaml/options.h"
#include "yaml/reader.h"

namespace judges {

namespace {

// Joins label and text with one space; for example, "judge YAML a.yaml" and "has empty
// instructions" give "judge YAML a.yaml has empty instructions".
text::Result<void> fail(std::string_view label, std::string_view rest) {
  std::string m(label);
  m += ' ';
  m += rest;
  return text::unexpected(std::move(m));
}

// Tested in order: whether the URL parses at all, then the single problem that
// rules::base_url_problem reports, then api_key_env. The first failure is the answer.
text::Result<void> check_local(const JudgeLlmLocal& local, std::string_view label) {
  auto parsed = url::parse_url(local.base_url);
  if (!parsed) return fail(label, "has invalid llm.local.base_url: " + parsed.error());
  switch (rules::base_url_problem(*parsed)) {
    case rules::BaseUrlProblem::none: break;
    case rules::BaseUrlProblem::not_http_with_host:
      return fail(label, "llm.local.base_url must be an HTTP(S) URL with a host");
    case rules::BaseUrlProblem::credentials: return fail(label, "llm.local.base_url must not contain credentials");
    case rules::BaseUrlProblem::query_or_fragment:
      return fail(label, "llm.local.base_url must not contain a query or fragment");
    case rules::BaseUrlProblem::http_off_loopback:
      return fail(label, "llm.local.base_url must use HTTPS outside localhost");
  }
  if (!rules::is_api_key_env(local.api_key_env)) return fail(label, "has invalid llm.local.api_key_env");
  return {};
}

// For a range with minimum 1 and maximum 100 this gives "1 and 100", which completes a "must be
// between" message.
std::string range_text(rules::UnsignedRange range) {
  return std::to_string(range.minimum) + " and " + std::to_string(range.maximum);
}

// Tested in order: provider, model, temperature, max_tokens, reasoning_effort, the three transport
// limits, then local. Only the provider is trimmed of Unicode whitespace, and only for the test;
// the stored value keeps its spaces.
text::Result<void> check_llm(const JudgeLlmConfig& llm, std::string_view label) {
  if (!rules::is_provider(text::trim_unicode_whitespace(llm.provider))) return fail(label, "has invalid llm.provider");
  if (!rules::is_model(llm.model)) return fail(label, "has invalid llm.model");
  const JudgeLlmRequest& request = llm.request;
  if (!rules::is_temperature(request.temperature)) {
    return fail(label, "llm.request.temperature must be between 0 and 2");
  }
  // Optional request fields are tested only when present, so an absent field always passes.
  if (request.max_tokens && !rules::kMaxTokens.contains(*request.max_tokens)) {
    return fail(label, "llm.request.max_tokens must be between " + range_text(rules::kMaxTokens));
  }
  if (request.reasoning_effort && !rules::is_reasoning_effort(*request.reasoning_effort)) {
    return fail(label, "has invalid llm.request.reasoning_effort");
  }
  const JudgeLlmTransport& transport = llm.transport;
  if (!rules::kTimeoutMs.contains(transport.timeout_ms)) {
    return fail(label, "llm.transport.timeout_ms must be between " + range_text(rules::kTimeoutMs));
  }
  if (!rules::kMaxRetries.contains(transport.max_retries)) {
    return fail(label, "llm.transport.max_retries exceeds the limit of " + std::to_string(rules::kMaxRetries.maximum));
  }
  if (!rules::kMaxRetryDelayMs.contains(transport.max_retry_delay_ms)) {
    return fail(label, "llm.transport.max_retry_delay_ms exceeds the " +
                           std::to_string(rules::kMaxRetryDelayMs.maximum) + " millisecond limit");
  }
  // local comes last, and its own result becomes the answer.
  if (llm.local) return check_local(*llm.local, label);
  return {};
}

// Unlike fail, gate messages carry no label.
text::Result<void> fail_gate(std::string message) { return text::unexpected(std::move(message)); }

text::Result<void> check_matcher(const json::JsonValue& entry, regex::GatePatternChecker& patterns) {
  // One pass over the members finds both fields and any other key; the
  // failures are then taken in their fixed order.
  const json::JsonValue* event = nullptr;
  const json::JsonValue* match = nullptr;
  bool unknown_key = false;
  // An entry that is not a mapping leaves event null and fails the first test below.
  if (entry.is_object()) {
    for (const auto& [key, value] : entry.as_object()) {
      if (key == rules::kEventKey) {
        event = &value;
      } else if (key == rules::kMatchKey) {
        match = &value;
      } else {
        unknown_key = true;
      }
    }
  }
  // Failures are taken in this order: event missing or not a string, event unknown, extra key,
  // then match. For example, an entry with both an unknown event and an extra key reports only the
  // event.
  if (event == nullptr || !event->is_string()) return fail_gate("each `on` entry must be `{ event, match? }`");
  const std::string& kind = event->as_string();
  if (!rules::is_gate_event(kind)) return fail_gate("unknown judge gate event " + text::escaped_form(kind));
  if (unknown_key) return fail_gate("unknown key in judge gate event matcher");
  // match is optional; an entry with a known event and no match passes.
  if (match == nullptr) return {};
  if (!match->is_object()) return fail_gate("`match` must be a mapping of field paths to values");
  // Each path is tested before its value, in the mapping's iteration order, and the first failing
  // member ends the check.
  for (const auto& [path, value] : match->as_object()) {
    switch (rules::match_field_problem(path)) {
      case rules::MatchFieldProblem::none: break;
      case rules::MatchFieldProblem::empty: return fail_gate("judge gate match field paths must not be empty");
      case rules::MatchFieldProblem::platform_context:
        return fail_gate("judge gate field " + text::escaped_form(path) +
                         " is automatic platform context; gate on conversation content");
      case rules::MatchFieldProblem::pattern_id: return fail_gate("judge gate must not reference pattern_id");
    }
    if (auto r = check_gate_regex_value(value, patterns); !r) return r;
  }
  return {};
}

// When the rules say the gate always applies, no entry is looked at. Otherwise on must be a list,
// and its entries are checked in order until the first failure; an empty list passes.
text::Result<void> check_gate(const json::JsonValue& on, regex::GatePatternChecker& patterns) {
  if (rules::gate_always_applies(on)) return {};
  if (!on.is_array()) return fail_gate("judge `on` must be a list of event matchers");
  for (const json::JsonValue& entry : on.as_array()) {
    if (auto r = check_matcher(entry, patterns); !r) return r;
  }
  return {};
}

// Every rule after the gate's null has become the empty mapping.
text::Result<void> check_definition(const JudgeDefinition& d, std::string_view label,
                                    regex::GatePatternChecker& patterns) {
  // Tested in order: name blank, name not kebab-case, name length in characters rather than bytes,
  // description length, instructions, llm settings, and finally the gate.
  if (text::is_blank(d.name)) return fail(label, "has an empty judge name");
  if (!text::is_kebab_case(d.name)) return fail(label, "judge name must use lowercase kebab-case");
  if (text::char_count(d.name) > rules::kMaxNameChars) {
    return fail(label, "has a judge name longer than " + std::to_string(rules::kMaxNameChars) + " characters");
  }
  if (d.description && text::char_count(*d.description) > rules::kMaxDescriptionChars) {
    return fail(label, "has a description longer than " + std::to_string(rules::kMaxDescriptionChars) + " characters");
  }
  // instructions is optional in the record but required here; absent and blank text fail with the
  // same message.
  if (!d.instructions || text::is_blank(*d.instructions)) return fail(label, "has empty instructions");
  if (auto r = check_llm(d.llm, label); !r) return r;
  // The gate comes last, and its messages carry no label.
  return check_gate(d.on, patterns);
}

}  // namespace

// The report callback stores the message of the first problem and returns false, so the walk stops
// there. The walk's own return value is not used; result alone tells the outcome, and it stays a
// success when no literal fails.
text::Result<void> check_gate_regex_value(const json::JsonValue& value, regex::GatePatternChecker& patterns) {
  text::Result<void> result;
  check_gate_literals(value, patterns, [&result](const GateLiteralProblem& problem) {
    const std::string literal = text::escaped_form(problem.literal);
    switch (problem.fault) {
      case GateLiteralFault::unsupported_flags:
        result = fail_gate("unsupported regex flags in " + literal + "; contract 1 supports i, m, s, and u");
        break;
      case GateLiteralFault::duplicate_flag: result = fail_gate("duplicate regex flag in " + literal); break;
      case GateLiteralFault::invalid_pattern:
        result = fail_gate("invalid regex " + literal + ": " + problem.compile_failure);
        break;
    }
    return false;
  });
  return result;
}

text::Result<JudgeDefinition> normalize_judge_definition(JudgeDefinition d, std::string_view label,
                                                         regex::GatePatternChecker& patterns) {
  // The null gate becomes the empty mapping before the checks, so both the gate check and the
  // returned definition see the mapping.
  if (d.on.is_null()) d.on = json::JsonValue(json::JsonObject{});
  if (auto r = check_definition(d, label, patterns); !r) return text::unexpected(std::move(r.error()));
  return d;
}

text::Result<std::vector<ParsedJudge>> parse_judge_definitions(std::vector<records::JudgeSource> sources) {
  // Path order; sources with the same path keep the order they came in.
  std::vector<std::string_view> paths;
  paths.reserve(sources.size());
  for (const records::JudgeSource& source : sources) paths.push_back(source.path);
  // order holds indices into sources; paths serves only to compute it.
  const std::vector<std::size_t> order = text::byte_order(paths);
  const yaml::YamlParseOptions options = yaml::default_yaml_options();
  // Holds the names accepted so far. A repeated name ends the parse and names the later source in
  // path order.
  std::set<std::string, std::less<>> names_seen;
  std::vector<ParsedJudge> parsed;
  parsed.reserve(sources.size());
  // One checker serves every source of the parse, as normalize_judge_definition expects.
  regex::GatePatternChecker patterns;
  for (std::size_t index : order) {
    records::JudgeSource& source = sources[index];
    // A read error is reported with the source's path and rendered against that source's own
    // content.
    auto definition = read_judge_definition_yaml(source.content, options);
    if (!definition) {
      return text::unexpected("parsing judge YAML " + source.path + ": " +
                              yaml::yaml_error_text(definition.error(), source.content));
    }
    auto normalized = normalize_judge_definition(std::move(*definition), "judge YAML " + source.path, patterns);
    if (!normalized) return text::unexpected(std::move(normalized.error()));
    // Names are compared only after normalization, so a repeat is reported only when the later
    // definition has passed every other rule.
    if (!names_seen.insert(normalized->name).second) {
      return text::unexpected("duplicate judge name " + text::escaped_form(normalized->name));
    }
    // The path moves into the result, and swapping with an empty string releases the content's
    // storage, so text already parsed does not stay held while later sources are read.
    parsed.push_back(ParsedJudge{std::move(source.path), std::move(*normalized)});
    std::string().swap(source.content);
  }
  return parsed;
}

// For example, path "a.yaml" gives {"source_path":"a.yaml","definition":{...}}, with the
// definition written by its own compact writer.
void write_parsed_judge_json(std::string& out, const ParsedJudge& judge) {
  out += "{\"source_path\":";
  json::write_json_string(out, judge.source_path);
  out += ",\"definition\":";
  write_judge_definition_json(out, judge.definition);
  out += '}';
}

// A comma goes before every judge but the first, so an empty list gives "[]".
void write_parsed_judges_json(std::string& out, const std::vector<ParsedJudge>& judges) {
  out += '[';
  for (std::size_t i = 0; i < judges.size(); ++i) {
    if (i > 0) out += ',';
    write_parsed_judge_json(out, judges[i]);
  }
  out += ']';
}

}  // namespace judges
