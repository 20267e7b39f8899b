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
//
// Parsing alone goes through RE2::Set, which parses a pattern when it is
// added and compiles nothing until asked: RE2's own constructor simplifies
// and starts a program even when there is no room for one.

#include "regex/compiler.h"

#include <re2/set.h>

#include <algorithm>
#include <array>
#include <vector>

#include "regex/pattern_scan.h"

namespace regex {

namespace {

// RE2 has no multi-line switch outside its POSIX syntax, which would lose
// the Perl classes, non-greedy operators and \p{...}; a leading flag group
// sets it for the whole pattern instead.
constexpr std::string_view kMultiLinePrefix = "(?m)";
// A program of a lone atom holds three instructions besides the atom's
// own (the failure, the match, the unanchored start); a copy in a larger
// program adds only the atom's. Bounds keep one of slack either way.
constexpr std::uint64_t kLoneProgramInstructions = 3;
constexpr std::uint64_t kCopySlack = 1;
// Parsing a Unicode class escape costs RE2 about an eighth of compiling the
// escape's program; one not measured yet counts as the largest RE2 knows.
constexpr std::uint64_t kEscapeParsePerInstruction = 8;
constexpr std::uint64_t kUnmeasuredEscapeWork = 256;
// What measuring a class costs besides its text and its program.
constexpr std::uint64_t kMeasureOverhead = 64;
// RE2 takes 8 bytes of the forward program's two thirds of max_mem for each
// instruction, and 440 bytes for the program itself.
constexpr std::uint64_t kInstructionBytes = 8;
constexpr std::uint64_t kProgramBytes = 440;
static_assert((kGateProgramLimit - kProgramBytes) / kInstructionBytes == kMaxInstructions);

// The max_mem that leaves RE2 room for exactly this many instructions.
long long max_mem_for_exactly(std::uint64_t instructions) {
  if (instructions >= kMaxInstructions) return kMaxMem;
  return static_cast<long long>((kInstructionBytes * instructions + kProgramBytes) * 3 / 2);
}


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
  for (std::size_t i = 0; i < cheap.size(); ++i) {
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

// RE2::Set reports a parse failure as RE2's text for the code, then ": "
// and the fragment when there is one; the codes stand in RE2's order.
constexpr std::array<std::string_view, 15> kCodeTexts = {
    "no error",
    "unexpected error",
    "invalid escape sequence",
    "invalid character class",
    "invalid character class range",
    "missing ]",
    "missing )",
    "unexpected )",
    "trailing \\",
    "no argument for repetition operator",
    "invalid repetition size",
    "bad repetition operator",
    "invalid perl operator",
    "invalid UTF-8",
    "invalid named capture group",
};
static_assert(RE2::ErrorBadNamedCapture == 14 && RE2::ErrorBadUTF8 == 13 && RE2::ErrorBadEscape == 2,
              "the codes of RE2 follow their texts");

Failure decode_failure(std::string_view text) {
  for (std::size_t code = 1; code < kCodeTexts.size(); ++code) {
    const std::string_view name = kCodeTexts[code];
    if (text == name) return {static_cast<RE2::ErrorCode>(code), {}};
    if (text.size() > name.size() + 1 && text.starts_with(name) && text.substr(name.size(), 2) == ": ") {
      return {static_cast<RE2::ErrorCode>(code), std::string(text.substr(name.size() + 2))};
    }
  }
  return {RE2::ErrorInternal, std::string(text)};
}

Failure parse_only(std::string_view text, const RE2::Options& options) {
  RE2::Set set(options, RE2::UNANCHORED);
  std::string error;
  if (set.Add(text, &error) >= 0) return {};
  return decode_failure(error);
}

std::string_view text_of(std::string_view text, const ClassEscape& e) { return text.substr(e.start, e.end - e.start); }

std::string size_key(std::string_view text, bool folded) {
  std::string key(1, folded ? '1' : '0');
  key.append(text);
  return key;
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

std::string without_case_folding(std::string_view pattern) {
  std::string out(pattern);
  for (const std::size_t at : scan_pattern(pattern).fold_flags) out[at] = 's';
  return out;
}

bool CompileWork::escape_parses(std::string_view escape) {
  auto it = escapes_parse_.find(escape);
  if (it == escapes_parse_.end()) {
    RE2::Options options = gate_options({});
    it = escapes_parse_.emplace(std::string(escape), parse_only(escape, options).code == RE2::NoError).first;
  }
  return it->second;
}

std::optional<std::uint64_t> CompileWork::known_copy_instructions(std::string_view text, bool folded) const {
  const auto it = copies_.find(size_key(text, folded));
  return it == copies_.end() ? std::nullopt : it->second;
}

// RE2's count of a program's instructions while it compiles (the one that
// the size limit bounds) is not the size of the finished program, which
// drops the alternations. It is found as the least room in which RE2 still
// compiles the class alone, between 1 and twice the finished size; a copy
// in a larger program adds that count less the lone program's own three.
std::optional<std::uint64_t> CompileWork::measure(std::string_view text, bool folded, std::uint64_t parse_work) {
  // Reading the text costs time linear in it; what RE2 parses besides (its
  // folds and Unicode classes) and what it builds are paid for.
  Tally& tally = budget_.measure();
  const std::uint64_t work = parse_work + kMeasureOverhead;
  if (!tally.affords(work)) return std::nullopt;
  const std::uint64_t allowance = std::min(kMaxInstructions, tally.left() - work);
  GatePatternFlags flags;
  flags.case_insensitive = folded;
  RE2::Options options = gate_options(flags);
  const std::string given = stand_in(text, scan_pattern(text), {}).text;
  // Each compile builds at most the room it is given.
  std::uint64_t most_built = allowance;
  const auto compiles_within = [&](std::uint64_t room) {
    options.set_max_mem(max_mem_for_exactly(room));
    const RE2 re(given, options);
    tally.spend(work + std::min(room, most_built));
    return re.error_code();
  };
  options.set_max_mem(max_mem_for_exactly(allowance));
  const RE2 whole(given, options);
  const std::uint64_t finished = static_cast<std::uint64_t>(std::max(whole.ProgramSize(), 0));
  tally.spend(work + (whole.ok() ? finished : allowance));
  if (!whole.ok()) {
    // Too large for what was left is no verdict on the class.
    if (whole.error_code() == RE2::ErrorPatternTooLarge && allowance < kMaxInstructions) return std::nullopt;
    copies_.emplace(size_key(text, folded), std::nullopt);
    return std::nullopt;
  }
  most_built = std::min(allowance, 2 * finished + 16);
  std::uint64_t low = 1;
  std::uint64_t high = most_built;
  if (high < allowance && compiles_within(high) != RE2::NoError) high = allowance;
  while (low < high) {
    const std::uint64_t mid = low + (high - low) / 2;
    if (compiles_within(mid) == RE2::NoError) {
      high = mid;
    } else {
      low = mid + 1;
    }
  }
  const std::uint64_t copy = high > kLoneProgramInstructions ? high - kLoneProgramInstructions : 0;
  copies_.emplace(size_key(text, folded), copy);
  return copy;
}

std::optional<std::uint64_t> CompileWork::copy_instructions(std::string_view text, bool folded,
                                                            std::uint64_t parse_work) {
  if (const auto it = copies_.find(size_key(text, folded)); it != copies_.end()) return it->second;
  return measure(text, folded, parse_work);
}

std::uint64_t CompileWork::escape_parse_work(std::string_view escape) const {
  const std::optional<std::uint64_t> copy = known_copy_instructions(escape, false);
  return copy ? *copy / kEscapeParsePerInstruction + 1 : kUnmeasuredEscapeWork;
}

Compiler::Compiler(const GatePatternFlags& flags, CompileWork& work)
    : multi_line_(flags.multi_line),
      folded_(flags.case_insensitive),
      options_(gate_options(flags)),
      parse_options_(gate_options(flags)),
      work_(work) {
  // Whether a pattern parses does not depend on case folding, which costs
  // RE2 a step for each fold in a range.
  parse_options_.set_case_sensitive(true);
}

std::string Compiler::with_prefix(std::string_view pattern) const {
  std::string text;
  if (multi_line_) text.append(kMultiLinePrefix);
  text.append(pattern);
  return text;
}

const Compiler::Scanned& Compiler::scanned(std::string_view pattern) {
  std::string text = with_prefix(pattern);
  if (!last_ || last_->text != text) {
    PatternScan scan = scan_pattern(text, folded_);
    last_.emplace(Scanned{std::move(text), std::move(scan)});
  }
  return *last_;
}

Failure Compiler::parse(std::string_view pattern) {
  const auto& [text, scan] = scanned(pattern);
  std::vector<bool> cheap(scan.class_escapes.size(), false);
  for (std::size_t i = 0; i < cheap.size(); ++i) {
    const ClassEscape& e = scan.class_escapes[i];
    cheap[i] = work_.escape_parses(std::string_view(text).substr(e.start, e.end - e.start));
  }
  const StandIn given = stand_in(text, scan, cheap);
  const Failure failure = parse_only(given.text, parse_options_);
  return {failure.code, original_arg(text, given, failure.code, failure.arg)};
}

bool Compiler::certainly_too_large(std::string_view pattern) {
  const auto& [text, scan] = scanned(pattern);
  std::uint64_t least = scan.least_literal_instructions;
  for (const ClassEscape& e : scan.class_escapes) {
    if (e.least_copies == 0) continue;
    const std::optional<std::uint64_t> copy =
        work_.copy_instructions(text_of(text, e), e.folded, kUnmeasuredEscapeWork);
    if (copy && *copy > kCopySlack) least = saturating_sum(least, saturating_product(e.least_copies, *copy - kCopySlack));
  }
  return least > kMaxInstructions;
}

std::uint64_t Compiler::most_instructions(std::string_view pattern, bool measure) {
  const auto& [text, scan] = scanned(pattern);
  std::uint64_t most = scan.most_other_instructions;
  std::size_t escape = 0;
  for (const ClassAtom& atom : scan.class_atoms) {
    // What RE2 parses of the class: its folds and its Unicode classes.
    std::uint64_t parse_work = atom.fold_work;
    for (; escape < scan.class_escapes.size() && scan.class_escapes[escape].start < atom.end; ++escape) {
      const ClassEscape& e = scan.class_escapes[escape];
      if (e.start >= atom.start) parse_work = saturating_sum(parse_work, work_.escape_parse_work(text_of(text, e)));
    }
    std::uint64_t copy = atom.known_most;
    if (copy == 0) {
      const std::string_view class_text = std::string_view(text).substr(atom.start, atom.end - atom.start);
      const std::optional<std::uint64_t> measured =
          measure ? work_.copy_instructions(class_text, atom.folded, parse_work)
                  : work_.known_copy_instructions(class_text, atom.folded);
      if (!measured) return kScanCountCap;
      copy = *measured + kCopySlack;
    }
    most = saturating_sum(most, saturating_product(atom.most_copies, copy));
  }
  return most;
}

std::uint64_t Compiler::parse_work(std::string_view pattern) {
  const auto& [text, scan] = scanned(pattern);
  // RE2 builds each Unicode class escape where it stands, folds the ranges
  // of the classes under case folding and simplifies before it compiles.
  std::uint64_t work = saturating_sum(text.size(), scan.simplified_nodes);
  for (const ClassEscape& e : scan.class_escapes) work = saturating_sum(work, work_.escape_parse_work(text_of(text, e)));
  for (const ClassAtom& atom : scan.class_atoms) work = saturating_sum(work, atom.fold_work);
  return work;
}

Failure Compiler::compile(std::string_view pattern) {
  const auto& [text, scan] = scanned(pattern);
  const StandIn given = stand_in(text, scan, std::vector<bool>(scan.class_escapes.size(), false));
  const std::uint64_t work = parse_work(pattern);
  const RE2 re(given.text, options_);
  std::uint64_t program = 0;
  if (re.error_code() == RE2::NoError) {
    program = static_cast<std::uint64_t>(std::max(re.ProgramSize(), 0));
  } else if (re.error_code() == RE2::ErrorPatternTooLarge) {
    // RE2 built a program up to the limit before it gave up.
    program = kMaxInstructions;
  }
  work_.budget().compile().spend(saturating_sum(work, program));
  return {re.error_code(), original_arg(text, given, re.error_code(), re.error_arg())};
}

}  // namespace regex
