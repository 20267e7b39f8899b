// The gate `on` of a judge file: absent, null or an empty mapping (always
// applies), or a list of `{ event, match? }` matchers. Match field paths
// that the platform fills in itself cannot be authored, and every
// regular-expression literal (/pattern/flags) in a match value must compile.

#include <string>

#include "check/judge_file_steps.h"
#include "judges/gate_literals.h"
#include "judges/rules.h"
#include "regex/gate_pattern.h"

namespace check::judge_file {

namespace {

namespace rules = judges::rules;

// The first {} is the subject "judge on[N]" passed in by check_matcher; the help receives the
// allowed keys joined.
constexpr FindingRow kUnknownOnMatcherField{"judge.on.matcher_unknown_field", "{} contains unknown field '{}'",
                                            "supported fields: {}"};
// This applies only when `on` is present, gate_always_applies rejected it, and it is not a list.
constexpr FindingRow kOnInvalid{"judge.on_invalid", "Judge on must be a list of event matchers",
                                "use entries shaped as `{ event: message|tool|feedback, match: {...} }`"};
constexpr FindingRow kMatcherInvalid{"judge.on.matcher_invalid",
                                     "Judge on[{}] must be a mapping with event and optional match",
                                     "replace the entry with an event matcher mapping"};
constexpr FindingRow kEventMissing{"judge.on.event_invalid",
                                   "Judge on[{}] must declare event as message, tool, or feedback",
                                   "add a supported event kind"};
// This shares the code judge.on.event_invalid with kEventMissing. It takes the index and then the
// event text.
constexpr FindingRow kEventUnsupported =
    kEventMissing.variant("Judge on[{}] uses unsupported event kind '{}'", "use message, tool, or feedback");
constexpr FindingRow kMatchInvalid{"judge.on.match_invalid",
                                   "Judge on[{}].match must be a mapping of field paths to values",
                                   "remove match to match every event of this kind, or provide a mapping"};
constexpr FindingRow kMatchFieldEmpty{"judge.on.match_field_invalid", "Judge on[{}].match contains an empty field path",
                                      "use a non-empty field or dotted field path"};
constexpr FindingRow kMatchFieldProhibited{"judge.on.match_field_prohibited",
                                           "Judge on[{}].match field '{}' is platform-owned and cannot be authored",
                                           "gate on normalized conversation content instead"};
// The third {} takes a whole phrase built in check_gate_match_value. The help has no {}, so the
// values are used up by the message.
constexpr FindingRow kRegexFlags{"judge.on.regex_invalid", "Judge on[{}].match.{} {}",
                                 "use unique regex flags from i, m, s, and u"};
// This takes four values in order: the index, the field, the literal and the compiler's failure
// text.
constexpr FindingRow kRegexInvalid =
    kRegexFlags.variant("Judge on[{}].match.{} contains invalid regex '{}': {}",
                        "fix the regex using RE2 syntax: no look-around or backreferences");

void check_matcher(CheckContext& ctx, regex::GatePatternChecker& patterns, const std::string& path,
                   const json::JsonValue& entry, std::size_t index) {
  // The entry's index as text is the first value of every finding about this entry.
  const std::string at = std::to_string(index);
  // An entry that is not a mapping ends the checks of that entry only; later entries are still
  // checked.
  if (report_wrong_kind(ctx, kMatcherInvalid, path, entry, ValueKind::object, {at})) return;
  report_unknown_fields(ctx, kUnknownOnMatcherField, path, entry.as_object(), rules::kMatcherKeys,
                        "judge on[" + at + "]");
  const json::JsonValue* event = entry.find(rules::kEventKey);
  // A missing event and a non-string event give the same finding. A string that is_gate_event
  // rejects is quoted back. For example, event: 5 gives kEventMissing.
  if (event == nullptr || !event->is_string()) {
    push_finding(ctx, kEventMissing, path, {at});
  } else if (!rules::is_gate_event(event->as_string())) {
    push_finding(ctx, kEventUnsupported, path, {at, event->as_string()});
  }
  const json::JsonValue* match = entry.find(rules::kMatchKey);
  // An absent match is allowed. A match that is not a mapping is reported, and its fields are not
  // examined.
  if (match == nullptr || report_wrong_kind(ctx, kMatchInvalid, path, *match, ValueKind::object, {at})) return;
  // Each field's value is still scanned for regex literals, even when the field path itself was
  // reported.
  for (const auto& [field, value] : match->as_object()) {
    switch (rules::match_field_problem(field)) {
      case rules::MatchFieldProblem::none: break;
      case rules::MatchFieldProblem::empty: push_finding(ctx, kMatchFieldEmpty, path, {at}); break;
      // Both kinds of platform-owned path have the one finding.
      case rules::MatchFieldProblem::platform_context:
      case rules::MatchFieldProblem::pattern_id: push_finding(ctx, kMatchFieldProhibited, path, {at, field}); break;
    }
    check_gate_match_value(ctx, patterns, path, value, field, index);
  }
}

}  // namespace

void check_gate(CheckContext& ctx, regex::GatePatternChecker& patterns, const std::string& path,
                const json::JsonValue* on) {
  // Returns without findings for an absent gate or one that gate_always_applies accepts.
  if (on == nullptr || rules::gate_always_applies(*on)) return;
  if (report_wrong_kind(ctx, kOnInvalid, path, *on, ValueKind::array)) return;
  const json::JsonArray& entries = on->as_array();
  // The index i is passed so every finding names on[i].
  for (std::size_t i = 0; i < entries.size(); ++i) check_matcher(ctx, patterns, path, entries[i], i);
}

void check_gate_match_value(CheckContext& ctx, regex::GatePatternChecker& patterns, const std::string& path,
                            const json::JsonValue& value, std::string_view field, std::size_t index) {
  const std::string at = std::to_string(index);
  // The callback runs once for each problem literal. Each problem becomes one finding at this
  // file.
  judges::check_gate_literals(value, patterns, [&](const judges::GateLiteralProblem& problem) {
    const std::string literal(problem.literal);
    switch (problem.fault) {
      case judges::GateLiteralFault::unsupported_flags:
        // For example, index 0, field "text" and literal '/a/q' give "Judge on[0].match.text uses
        // unsupported regex flags in '/a/q'; supported flags are i, m, s, and u".
        push_finding(ctx, kRegexFlags, path,
                     {at, field, "uses unsupported regex flags in '" + literal + "'; supported flags are i, m, s, and u"});
        break;
      case judges::GateLiteralFault::duplicate_flag:
        push_finding(ctx, kRegexFlags, path, {at, field, "uses duplicate regex flag in '" + literal + "'"});
        break;
      case judges::GateLiteralFault::invalid_pattern:
        push_finding(ctx, kRegexInvalid, path, {at, field, literal, problem.compile_failure});
        break;
    }
    return true;
  });
}

}  // namespace check::judge_file
