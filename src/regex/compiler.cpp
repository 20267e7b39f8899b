// The RE2 calls of the gate pattern check. Two kinds of text stand in for a
// pattern, both read by RE2 exactly as the pattern is:
//
//   - a "[:" inside brackets that no ":]" follows is given as "\[:", the same
//     member without RE2's search of the rest of the pattern for ":]";
//   - where only parsing matters, a Unicode class escape that RE2 knows is
//     given as NUL bytes of the same length, or in brackets as NUL bytes and
//     "\d", a valid member that ends no range, instead of a class of
//     hundreds of ranges.
//
// Only RE2's failures that quote the whole pattern (an unclosed or unopened
// group) or all of it from an unclosed class on reach across the stand-ins,
// and those are mapped back to the pattern as written.

#include "regex/compiler.h"

#include <algorithm>
#include <vector>

#include "regex/pattern_scan.h"

namespace regex {

namespace {

// RE2 has no multi-line switch outside its POSIX syntax, which would lose
// the Perl classes, non-greedy operators and \p{...}; a leading flag group
// sets it for the whole pattern instead.
constexpr std::string_view kMultiLinePrefix = "(?m)";
// Small enough that the forward program gets no room at all, but not zero,
// which RE2 reads as its default budget.
constexpr long long kParseOnlyMaxMem = 3;
// A program of a lone class escape holds a few instructions besides the
// class (the match, the unanchored start); a copy of the escape in a larger
// program adds only the class.
constexpr std::uint64_t kLoneProgramOverhead = 8;
// RE2 takes 8 bytes of the forward program's two thirds of max_mem for each
// instruction, and some hundred bytes for the program itself.
constexpr long long kMaxMemPerInstruction = 12;
constexpr long long kProgramMaxMem = 1024;

long long max_mem_for(std::uint64_t instructions) {
  if (instructions >= kMaxInstructions) return kMaxMem;
  return std::min(kMaxMem, static_cast<long long>(instructions) * kMaxMemPerInstruction + kProgramMaxMem);
}

}  // namespace

RE2::Options gate_options(const GatePatternFlags& flags) {
  RE2::Options options;
  options.set_log_errors(false);
  options.set_encoding(RE2::Options::EncodingUTF8);
  options.set_case_sensitive(!flags.case_insensitive);
  options.set_dot_nl(flags.dot_matches_new_line);
  options.set_max_mem(kMaxMem);
  return options;
}

namespace {

struct StandIn {
  std::string text;
  // Offsets in the original text before which a backslash went in.
  std::vector<std::size_t> insertions;
};

StandIn stand_in(std::string_view text, const PatternScan& scan, const std::vector<bool>& cheap) {
  StandIn out;
  out.text.reserve(text.size() + scan.unclosed_posix_openers.size());
  std::size_t copied = 0;
  std::size_t opener = 0;
  const auto copy_to = [&](std::size_t end) {
    // Openers lie outside class escapes, so all of them before end go in here.
    for (; opener < scan.unclosed_posix_openers.size() && scan.unclosed_posix_openers[opener] < end; ++opener) {
      const std::size_t at = scan.unclosed_posix_openers[opener];
      out.text.append(text.substr(copied, at - copied)).push_back('\\');
      out.insertions.push_back(at);
      copied = at;
    }
    out.text.append(text.substr(copied, end - copied));
    copied = end;
  };
  for (std::size_t i = 0; i < scan.class_escapes.size(); ++i) {
    if (!cheap[i]) continue;
    const ClassEscape& escape = scan.class_escapes[i];
    copy_to(escape.start);
    // Bare, NUL bytes alone, which RE2 joins into one literal; in brackets
    // ending in \d, which ends no range.
    if (escape.bracketed) {
      out.text.append(escape.end - escape.start - 2, '\0').append("\\d");
    } else {
      out.text.append(escape.end - escape.start, '\0');
    }
    copied = escape.end;
  }
  copy_to(text.size());
  return out;
}

// RE2's fragment in terms of the original text.
std::string original_arg(std::string_view text, const StandIn& given, RE2::ErrorCode code, const std::string& arg) {
  if (code == RE2::ErrorMissingParen || code == RE2::ErrorUnexpectedParen) return std::string(text);
  if (code != RE2::ErrorMissingBracket || arg.size() > given.text.size()) return arg;
  // The class runs to the end; its '[' is no inserted backslash.
  const std::size_t start = given.text.size() - arg.size();
  std::size_t before = 0;
  while (before < given.insertions.size() && given.insertions[before] + before < start) ++before;
  return std::string(text.substr(start - before));
}

}  // namespace

std::optional<std::uint64_t> CompileWork::measure(std::string_view escape, bool fold) {
  GatePatternFlags flags;
  flags.case_insensitive = fold;
  const RE2 re(escape, gate_options(flags));
  if (re.error_code() != RE2::NoError) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(re.ProgramSize());
  spend_refused(escape.size() + size);
  return size;
}

CompileWork::Escape& CompileWork::escape(std::string_view text) {
  auto it = escapes_.find(text);
  if (it == escapes_.end()) it = escapes_.emplace(std::string(text), Escape{measure(text, false), std::nullopt}).first;
  return it->second;
}

std::optional<std::uint64_t> CompileWork::escape_size(std::string_view text) { return escape(text).size; }

std::uint64_t CompileWork::escape_least_added(std::string_view text) {
  Escape& e = escape(text);
  if (!e.size) return 0;
  if (!e.folded_size) e.folded_size = measure(text, true).value_or(0);
  const std::uint64_t least = std::min(*e.size, *e.folded_size);
  return least > kLoneProgramOverhead ? least - kLoneProgramOverhead : 0;
}

std::uint64_t CompileWork::program_allowance(std::size_t text_size) const {
  const auto left = [](std::uint64_t bound, std::uint64_t spent) { return spent < bound ? bound - spent : 0; };
  const std::uint64_t left_over = std::min(left(kTotalWork, compiled_), left(kRefusedWork, refused_));
  return std::min(kMaxInstructions, std::max(free_share(text_size), left_over));
}

Compiler::Compiler(const GatePatternFlags& flags, CompileWork& work)
    : multi_line_(flags.multi_line), options_(gate_options(flags)), work_(work) {
  // Searching for where a parse failure lies only needs RE2's parser: with
  // no memory for a program, a prefix that parses stops right after parsing
  // (as too large) instead of building a program of up to 10 MiB.
  parse_options_ = options_;
  parse_options_.set_max_mem(kParseOnlyMaxMem);
}

std::optional<Failure> Compiler::call(std::string_view pattern, bool probe) {
  std::string text;
  if (multi_line_) text.append(kMultiLinePrefix);
  text.append(pattern);
  const PatternScan scan = scan_pattern(text);
  std::uint64_t parse_work = text.size();
  std::vector<bool> cheap(scan.class_escapes.size(), false);
  for (std::size_t i = 0; i < cheap.size(); ++i) {
    const ClassEscape& e = scan.class_escapes[i];
    const std::optional<std::uint64_t> size =
        work_.escape_size(std::string_view(text).substr(e.start, e.end - e.start));
    cheap[i] = probe && size.has_value();
    if (!cheap[i]) parse_work += size.value_or(0);
  }
  // RE2 simplifies what parses before it compiles, even with no memory for
  // a program.
  const std::uint64_t nodes = scan.simplified_nodes;
  if (!(probe ? work_.can_probe(parse_work + nodes) : work_.can_compile(parse_work + nodes, text.size()))) {
    refused_ = refused_ || probe;
    return std::nullopt;
  }
  std::uint64_t allowance = 0;
  if (!probe) {
    allowance = work_.program_allowance(text.size());
    held_below_limit_ = allowance < kMaxInstructions;
    // A program certain not to fit what is left is not built up to there.
    if (held_below_limit_ && certainly_exceeds(text, scan, allowance)) return std::nullopt;
    options_.set_max_mem(max_mem_for(allowance));
  }
  const StandIn given = stand_in(text, scan, cheap);
  const RE2 re(given.text, probe ? parse_options_ : options_);
  std::uint64_t spent = parse_work;
  switch (re.error_code()) {
    case RE2::NoError:
      spent += std::max<std::uint64_t>(nodes, std::max(re.ProgramSize(), 0));
      break;
    // RE2 built a program up to what it was allowed before it gave up.
    case RE2::ErrorPatternTooLarge: spent += probe ? nodes : std::max(nodes, allowance); break;
    default: break;
  }
  if (re.error_code() == RE2::NoError && !probe) {
    work_.spend_compiled(spent);
  } else {
    work_.spend_refused(spent);
  }
  return Failure{re.error_code(), original_arg(text, given, re.error_code(), re.error_arg())};
}

std::optional<Failure> Compiler::run(std::string_view pattern) { return call(pattern, false); }

Failure Compiler::parse(std::string_view pattern) {
  return call(pattern, true).value_or(Failure{RE2::ErrorInternal, {}});
}

bool Compiler::certainly_exceeds(std::string_view pattern, const PatternScan& scan, std::uint64_t instructions) {
  const auto text_of = [pattern](const ClassEscape& e) { return pattern.substr(e.start, e.end - e.start); };
  // Sizes with case folded are only looked up when those with case kept
  // could pass the bound.
  std::uint64_t most = 0;
  for (const ClassEscape& e : scan.class_escapes) {
    if (e.least_copies > 0) most += e.least_copies * work_.escape_size(text_of(e)).value_or(0);
  }
  if (most <= instructions) return false;
  std::uint64_t least = 0;
  for (const ClassEscape& e : scan.class_escapes) {
    if (e.least_copies > 0) least += e.least_copies * work_.escape_least_added(text_of(e));
  }
  return least > instructions;
}

bool Compiler::certainly_too_large(std::string_view pattern) {
  return certainly_exceeds(pattern, scan_pattern(pattern), kMaxInstructions);
}

}  // namespace regex
