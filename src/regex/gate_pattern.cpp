// The compile check of a gate pattern over RE2. RE2 says what went wrong (an
// error code and the offending fragment); this file turns that into our
// failure text: where in the pattern it went wrong and a short reason. It
// also enforces our nesting limit, which RE2 does not have, and keeps RE2
// from starting on a pattern certain to pass the size limit.

#include "regex/gate_pattern.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

#include "regex/compiler.h"
#include "regex/failure_text.h"
#include "regex/group_scan.h"
#include "text/ascii.h"
#include "text/unicode.h"

namespace regex {

namespace {

constexpr int kMaxRepeat = 1000;  // RE2's limit on counted repetition

// The reason shown for each RE2 failure when nothing more specific applies.
struct ReasonRow {
  RE2::ErrorCode code;
  std::string_view reason;
};
constexpr ReasonRow kReasons[] = {
    {RE2::ErrorInternal, "unexpected internal error"},
    {RE2::ErrorBadEscape, "unrecognized escape sequence"},
    {RE2::ErrorBadCharClass, "invalid character class"},
    {RE2::ErrorBadCharRange, "invalid character class range"},
    {RE2::ErrorMissingBracket, "unclosed character class"},
    {RE2::ErrorMissingParen, "unclosed group"},
    {RE2::ErrorUnexpectedParen, "unopened group"},
    {RE2::ErrorTrailingBackslash, "incomplete escape sequence at the end of the pattern"},
    {RE2::ErrorRepeatArgument, "repetition operator missing expression"},
    {RE2::ErrorRepeatSize, "invalid repetition count"},
    {RE2::ErrorRepeatOp, "repetition operator directly after another repetition"},
    {RE2::ErrorBadPerlOp, "unrecognized group syntax"},
    {RE2::ErrorBadUTF8, "invalid UTF-8"},
    {RE2::ErrorBadNamedCapture, "invalid capture group name"},
};

constexpr std::string_view kLookAround = "look-around, including look-ahead and look-behind, is not supported";
constexpr std::string_view kBackreference = "backreferences are not supported";
constexpr std::string_view kNestingTooDeep = "group nesting exceeds the limit of 250";
constexpr std::string_view kSizeLimit = "Compiled regex exceeds size limit of 10485760 bytes.";
constexpr std::string_view kTotalLimit = "Compiled gate regexes exceed total size limit of 10485760 bytes.";
static_assert(kGateNestingLimit == 250 && kGateProgramLimit == 10485760 && kGateTotalLimit == 10485760,
              "the failure texts above spell out the limits");

std::string_view default_reason(RE2::ErrorCode code) {
  for (const ReasonRow& row : kReasons) {
    if (row.code == code) return row.reason;
  }
  return "invalid pattern";
}

// RE2 reports the fragment at fault but not where it stands, and the same
// text may occur earlier where it is harmless (the "\q" inside "\\q\q"). RE2
// reads from left to right and fails as soon as it has read the fragment, so
// the fragment ends where the shortest prefix of the pattern that fails the
// same way ends. Prefixes are cut at character boundaries only. A fragment
// that occurs once needs no search.
std::optional<Span> locate_fragment(Compiler& compiler, std::string_view pattern, const Failure& failure) {
  const std::string& arg = failure.arg;
  if (arg.empty() || arg.size() > pattern.size()) return std::nullopt;
  if (const std::size_t at = pattern.find(arg);
      at != std::string_view::npos && pattern.find(arg, at + 1) == std::string_view::npos) {
    return Span{at, at + arg.size()};
  }
  // The first character boundary at or after byte offset i.
  const auto boundary = [pattern](std::size_t i) {
    while (i < pattern.size() && text::is_utf8_continuation(static_cast<unsigned char>(pattern[i]))) ++i;
    return i;
  };
  std::size_t lo = arg.size(), hi = pattern.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (compiler.parse(pattern.substr(0, boundary(mid))) == failure) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  const std::size_t end = boundary(hi);
  if (pattern.substr(end - arg.size(), arg.size()) == arg) return Span{end - arg.size(), end};
  const std::size_t at = pattern.find(arg);
  if (at != std::string_view::npos) return Span{at, at + arg.size()};
  return std::nullopt;
}

struct Located {
  Span span;
  std::string_view reason;
};

bool is_class_escape(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '\\' && std::string_view("dDsSwWpP").find(arg[1]) != std::string_view::npos;
}

Located bad_escape(Span span, std::string_view arg) {
  if (arg.size() >= 2 && arg[1] >= '1' && arg[1] <= '9') return {span, kBackreference};
  if (arg.starts_with("\\x")) return {span, "invalid hexadecimal escape"};
  // A class escape is refused only as the end of a range such as [a-\d].
  if (is_class_escape(arg)) return {span, "invalid character class range"};
  return {span, default_reason(RE2::ErrorBadEscape)};
}

Located bad_char_range(Span span, std::string_view arg) {
  if (arg.starts_with("[:")) return {span, "unrecognized POSIX character class"};
  if (arg.starts_with("\\p") || arg.starts_with("\\P")) return {span, "unrecognized Unicode character class"};
  return {span, default_reason(RE2::ErrorBadCharRange)};
}

// The count arguments of "{n}", "{n,}" or "{n,m}".
Located bad_repeat_size(Span span, std::string_view arg) {
  long long numbers[2] = {-1, -1};
  int index = 0;
  for (const char c : arg) {
    if (text::is_ascii_digit(c)) {
      if (numbers[index] < 0) numbers[index] = 0;
      if (numbers[index] <= 1000000000) numbers[index] = numbers[index] * 10 + (c - '0');
    } else if (c == ',') {
      index = 1;
    }
  }
  if (numbers[1] >= 0 && numbers[1] < numbers[0]) {
    return {span, "invalid repetition range, the minimum is greater than the maximum"};
  }
  if (numbers[0] > kMaxRepeat || numbers[1] > kMaxRepeat) {
    return {span, "repetition count exceeds the limit of 1000"};
  }
  return {span, "nested repetition counts exceed the limit of 1000"};
}

// RE2's fragment runs from "(?" to the character it could not read.
Located bad_perl_op(std::string_view pattern, Span span, std::string_view arg) {
  const char next = span.end < pattern.size() ? pattern[span.end] : '\0';
  const Span with_next{span.start, std::min(span.end + 1, pattern.size())};
  if (arg == "(?=" || arg == "(?!") return {span, kLookAround};
  if (arg == "(?<") {
    if (next == '=' || next == '!') return {with_next, kLookAround};
    return {span, "named groups must be written (?P<name>...)"};
  }
  if (arg == "(?P") {
    if (next == '=') return {with_next, kBackreference};
    return {span, default_reason(RE2::ErrorBadPerlOp)};
  }
  const char last = arg.back();
  // RE2 ran out of pattern while still reading flags.
  if (span.end >= pattern.size() &&
      (arg.size() == 2 || std::string_view("imsU-").find(last) != std::string_view::npos)) {
    return {span, arg.size() == 2 ? default_reason(RE2::ErrorMissingParen) : "unclosed flag group"};
  }
  if (arg.size() > 2 && (last == ')' || last == ':' || last == '-')) {
    return {span, "invalid flag negation"};
  }
  if (arg.size() > 2) return {Span{span.end - 1, span.end}, "unrecognized flag"};
  return {span, default_reason(RE2::ErrorBadPerlOp)};
}

Located bad_named_capture(std::string_view pattern, Span span, std::string_view arg) {
  if (arg.back() != '>' && span.end >= pattern.size()) return {span, "unclosed capture group name"};
  if (arg == "(?P<>") return {span, "empty capture group name"};
  return {span, default_reason(RE2::ErrorBadNamedCapture)};
}

// RE2's fragment holds two repetition operators, as in "**" or "{2}{3}";
// the second one is at fault.
Span after_first_repetition(Span span, std::string_view arg) {
  std::size_t first = 1;
  if (arg[0] == '{') {
    const std::size_t close = arg.find('}');
    first = close == std::string_view::npos ? arg.size() : close + 1;
  }
  if (first + 1 < arg.size() && arg[first] == '?') ++first;  // non-greedy
  if (first >= arg.size()) return span;
  return Span{span.start + first, span.end};
}

std::size_t first_bad_byte(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const text::Utf8Char ch = text::decode_utf8(s, pos);
    if (!ch.valid) return pos;
    pos += ch.size;
  }
  return s.size();
}

// Where the pattern goes wrong and why, from RE2's failure on it.
Located locate(Compiler& compiler, std::string_view pattern, const Failure& failure, const GroupScan& groups) {
  const Span at_end{pattern.size(), pattern.size()};
  const std::string_view reason = default_reason(failure.code);
  switch (failure.code) {
    case RE2::ErrorMissingParen: return {groups.innermost_unclosed.value_or(at_end), reason};
    case RE2::ErrorUnexpectedParen: return {groups.first_unopened.value_or(at_end), reason};
    case RE2::ErrorMissingBracket: {
      // The fragment runs from the '[' to the end; point at the '['.
      const std::size_t start = failure.arg.size() <= pattern.size() ? pattern.size() - failure.arg.size() : 0;
      return {Span{start, start + 1}, reason};
    }
    case RE2::ErrorTrailingBackslash: return {Span{pattern.size() - 1, pattern.size()}, reason};
    case RE2::ErrorBadUTF8: {
      const std::size_t bad = first_bad_byte(pattern);
      // In a well-formed pattern RE2 says this when an escape runs into the end.
      if (bad == pattern.size()) return {at_end, "unexpected end of pattern"};
      return {Span{bad, bad + 1}, reason};
    }
    default: break;
  }
  const std::optional<Span> found = locate_fragment(compiler, pattern, failure);
  if (!found) return {at_end, reason};
  const Span span = *found;
  const std::string_view arg = failure.arg;
  switch (failure.code) {
    case RE2::ErrorBadEscape: return bad_escape(span, arg);
    case RE2::ErrorBadCharRange: return bad_char_range(span, arg);
    case RE2::ErrorRepeatSize: return bad_repeat_size(span, arg);
    case RE2::ErrorBadPerlOp: return bad_perl_op(pattern, span, arg);
    case RE2::ErrorBadNamedCapture: return bad_named_capture(pattern, span, arg);
    case RE2::ErrorRepeatOp: return {after_first_repetition(span, arg), reason};
    default: return {span, reason};
  }
}

text::Result<void> parse_failure(Compiler& compiler, std::string_view pattern, std::string_view compiled,
                                 const Failure& failure, const GroupScan& groups) {
  const Located where = locate(compiler, compiled, failure, groups);
  return text::unexpected(syntax_failure_text(pattern, where.span, where.reason));
}

// The first step that can decide the pattern does (compile_budget.h). The
// parses run on the pattern without case folding: the failures stand at the
// same offsets and read the same, with the flags of a group given as RE2
// read them, and the failure text shows the pattern as written.
text::Result<void> verdict(std::string_view pattern, const GatePatternFlags& flags, CompileWork& work) {
  Compiler compiler(flags, work);
  const std::string unfolded = without_case_folding(pattern);
  const GroupScan groups = scan_groups(pattern, kGateNestingLimit);
  if (groups.too_deep) {
    // Reading from the left, the group past the limit is the failure unless
    // the pattern already went wrong before it. Only the part before it is
    // parsed, where the groups still open are expected.
    const std::string_view before = std::string_view(unfolded).substr(0, groups.too_deep->start);
    const Failure early = compiler.parse(before);
    if (early.code != RE2::NoError && early.code != RE2::ErrorMissingParen) {
      return parse_failure(compiler, pattern, before, early, scan_groups(before, kGateNestingLimit));
    }
    return text::unexpected(syntax_failure_text(pattern, *groups.too_deep, kNestingTooDeep));
  }
  const Failure parsed = compiler.parse(unfolded);
  if (parsed.code != RE2::NoError) return parse_failure(compiler, pattern, unfolded, parsed, groups);
  // What the call has measured before often settles it at once.
  if (compiler.most_instructions(pattern, false) <= kMaxInstructions) return {};
  const bool too_large = compiler.certainly_too_large(pattern);
  const std::uint64_t most = too_large ? kScanCountCap : compiler.most_instructions(pattern, true);
  switch (work.budget().size_verdict(too_large ? kScanCountCap : 0, most, compiler.parse_work(pattern))) {
    case SizeVerdict::fits: return {};
    case SizeVerdict::too_large: return text::unexpected(std::string(kSizeLimit));
    case SizeVerdict::undecided: return text::unexpected(std::string(kTotalLimit));
    case SizeVerdict::compile: break;
  }
  const Failure compiled = compiler.compile(pattern);
  if (compiled.code == RE2::NoError) return {};
  if (compiled.code == RE2::ErrorPatternTooLarge) return text::unexpected(std::string(kSizeLimit));
  return parse_failure(compiler, pattern, pattern, compiled, groups);
}

}  // namespace

struct GatePatternChecker::State {
  CompileWork work;
  // Keyed by the switches (one byte) and the pattern.
  std::unordered_map<std::string, text::Result<void>> results;
};

GatePatternChecker::GatePatternChecker() : state_(std::make_unique<State>()) {}
GatePatternChecker::~GatePatternChecker() = default;

text::Result<void> GatePatternChecker::check(std::string_view pattern, const GatePatternFlags& flags) {
  std::string key(1,
                  static_cast<char>(flags.case_insensitive | flags.multi_line << 1 | flags.dot_matches_new_line << 2));
  key.append(pattern);
  if (auto it = state_->results.find(key); it != state_->results.end()) return it->second;
  text::Result<void> result = verdict(pattern, flags, state_->work);
  state_->results.emplace(std::move(key), result);
  return result;
}

text::Result<void> check_gate_pattern(std::string_view pattern, const GatePatternFlags& flags) {
  return GatePatternChecker().check(pattern, flags);
}

}  // namespace regex
