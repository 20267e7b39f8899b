#pragma once
// The RE2 calls of the gate pattern check and the work they may spend. Each
// call hands RE2 a text that it reads exactly as the pattern but that costs
// less to read, and reports RE2's failure in terms of the pattern as written.
// Private to src/regex/.

#include <re2/re2.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "regex/compile_budget.h"
#include "regex/gate_flags.h"
#include "regex/pattern_scan.h"

namespace regex {

// RE2 gives two thirds of max_mem to the forward program, the only one a
// compile check builds, so this gives that program exactly our limit.
inline constexpr long long kMaxMem = kGateProgramLimit * 3 / 2;

// The options of every compile: UTF-8, silent, the switches (but the
// multi-line one, which is a flag group in front of the pattern) and max_mem.
RE2::Options gate_options(const GatePatternFlags& flags);

struct Failure {
  RE2::ErrorCode code = RE2::NoError;
  std::string arg;
  bool operator==(const Failure&) const = default;
};

// The pattern with every 'i' of a flag group given as 's': RE2's parser
// reads it exactly as the pattern, but folds no case on the way, which is
// the costly part of parsing a class of long ranges. Failures of the one
// stand at the same offsets as those of the other.
std::string without_case_folding(std::string_view pattern);

// What the patterns of one checker share: the budget, and what each class
// (a Unicode class escape, a bracketed class) compiles to on its own.
class CompileWork {
 public:
  CompileBudget& budget() { return budget_; }

  // Whether RE2 parses the Unicode class escape on its own.
  bool escape_parses(std::string_view escape);
  // The instructions that one copy of the class adds to any program, found
  // by compiling it alone (once a call); nullopt when RE2 refuses it, or
  // when the budget for measuring cannot pay. parse_work is what RE2
  // parses of it besides its text.
  std::optional<std::uint64_t> copy_instructions(std::string_view text, bool folded, std::uint64_t parse_work);
  // The same, when it was found before.
  std::optional<std::uint64_t> known_copy_instructions(std::string_view text, bool folded) const;
  // What parsing the escape where it stands costs RE2.
  std::uint64_t escape_parse_work(std::string_view escape) const;

 private:
  std::optional<std::uint64_t> measure(std::string_view text, bool folded, std::uint64_t parse_work);

  CompileBudget budget_;
  std::map<std::string, bool, std::less<>> escapes_parse_;
  // Keyed by '0' or '1' (case folded) and the text.
  std::map<std::string, std::optional<std::uint64_t>, std::less<>> copies_;
};

class Compiler {
 public:
  Compiler(const GatePatternFlags& flags, CompileWork& work);

  // Only parses the pattern, with case folded nowhere and Unicode class
  // escapes that RE2 knows read as cheap classes of the same length; NoError
  // when it parses. Costs time linear in the pattern and no budget.
  Failure parse(std::string_view pattern);

  // Whether the program of a pattern that parses certainly holds more
  // instructions than the limit allows.
  bool certainly_too_large(std::string_view pattern);
  // The most instructions of the program of a pattern that parses;
  // kScanCountCap when that is not known. With measure, classes not yet
  // measured are measured, as far as the budget for measuring lets.
  std::uint64_t most_instructions(std::string_view pattern, bool measure);
  // What RE2 spends besides the program when it compiles the pattern.
  std::uint64_t parse_work(std::string_view pattern);

  // Compiles the pattern with the whole size limit and charges the compile
  // budget; the caller has checked that the budget pays for it.
  Failure compile(std::string_view pattern);

 private:
  std::string with_prefix(std::string_view pattern) const;
  // The text handed to RE2 for a pattern and its scan; the decision of one
  // pattern asks for them several times, so the last one is kept.
  struct Scanned {
    std::string text;
    PatternScan scan;
  };
  const Scanned& scanned(std::string_view pattern);

  bool multi_line_;
  bool folded_;
  RE2::Options options_;
  RE2::Options parse_options_;
  CompileWork& work_;
  std::optional<Scanned> last_;
};

}  // namespace regex
