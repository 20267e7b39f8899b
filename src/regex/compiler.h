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

#include "regex/gate_pattern.h"
#include "regex/pattern_scan.h"

namespace regex {

// RE2 gives two thirds of max_mem to the forward program, the only one a
// compile check builds, so this gives that program exactly our limit.
inline constexpr long long kMaxMem = kGateProgramLimit * 3 / 2;
// RE2's instructions take 8 bytes, so the program limit allows this many.
inline constexpr std::uint64_t kMaxInstructions = kGateProgramLimit / 8;
// The compile work that the patterns of one checker that compile may spend
// together, in instructions: one program of the size limit. A pattern that
// compiles is never charged for what another pattern spent and failed on.
inline constexpr std::uint64_t kTotalWork = kGateTotalLimit / 8;
// What parsing one pattern may cost. Twice the total, so that a pattern
// whose program passes the size limit is refused as too large rather than
// as too costly to parse, unless its parse alone is out of proportion.
inline constexpr std::uint64_t kPatternParseWork = 2 * kTotalWork;
// The work that may go to patterns that are refused (too large, or failing
// to parse, including the parses that find where a pattern fails) and to
// measuring class escapes. A compile that fails as too large at the size
// limit spends one program's worth, so a few such patterns fit in it before
// a later pattern's program is held to its free share below.
inline constexpr std::uint64_t kRefusedWork = 3 * kTotalWork;
// The program that any pattern may build whatever the others spent: a
// small multiple of its own text. A plain pattern's program holds about one
// instruction per byte, so it compiles after any number of refused ones.
inline constexpr std::uint64_t kFreeInstructionsPerByte = 2;
inline constexpr std::uint64_t kFreeInstructionsPerPattern = 64;

// The options of every compile: UTF-8, silent, the switches (but the
// multi-line one, which is a flag group in front of the pattern) and max_mem.
RE2::Options gate_options(const GatePatternFlags& flags);

struct Failure {
  RE2::ErrorCode code = RE2::NoError;
  std::string arg;
  bool operator==(const Failure&) const = default;
};

// What the patterns of one checker share: the compile work spent so far,
// kept apart for the patterns that compiled and for the work on those that
// were refused, and what each Unicode class escape compiles to on its own.
// The work is counted in program instructions: what RE2 compiles, plus for
// what it parses one per byte of the pattern and, for each Unicode class
// escape, the size of the escape's own program, which follows the number of
// ranges RE2 builds.
class CompileWork {
 public:
  // The size of the program of the escape alone; nullopt when RE2 refuses
  // it.
  std::optional<std::uint64_t> escape_size(std::string_view escape);
  // The fewest instructions that one copy of the escape adds to a larger
  // program, with case folded or not; 0 when RE2 refuses it.
  std::uint64_t escape_least_added(std::string_view escape);

  // Whether a pattern of this many bytes that costs this much to parse may
  // be compiled, or only parsed. Once the work on refused patterns is spent,
  // only a pattern whose parse fits in its free share is tried: what RE2
  // parses is paid for before it finds out that a program is too large.
  bool can_compile(std::uint64_t parse_work, std::size_t text_size) const {
    return parse_work <= kPatternParseWork && compiled_ < kTotalWork &&
           (refused_ < kRefusedWork || parse_work <= free_share(text_size));
  }
  bool can_probe(std::uint64_t parse_work) const {
    return parse_work <= kRefusedWork && refused_ <= kRefusedWork - parse_work;
  }
  // The most instructions that the program of a pattern of this many bytes
  // may hold: the size limit, or less where what is left of either tally
  // could not pay for it, but never less than the pattern's free share. So
  // neither tally passes its bound by more than free shares and parse work.
  std::uint64_t program_allowance(std::size_t text_size) const;
  static std::uint64_t free_share(std::size_t text_size) {
    return kFreeInstructionsPerByte * text_size + kFreeInstructionsPerPattern;
  }
  void spend_compiled(std::uint64_t work) { compiled_ += work; }
  void spend_refused(std::uint64_t work) { refused_ += work; }

 private:
  struct Escape {
    std::optional<std::uint64_t> size;
    std::optional<std::uint64_t> folded_size;
  };
  Escape& escape(std::string_view text);
  std::optional<std::uint64_t> measure(std::string_view escape, bool fold);

  std::map<std::string, Escape, std::less<>> escapes_;
  std::uint64_t compiled_ = 0;
  std::uint64_t refused_ = 0;
};

class Compiler {
 public:
  Compiler(const GatePatternFlags& flags, CompileWork& work);

  // Compiles the pattern and spends its work; nullopt, and nothing spent,
  // when the patterns before have spent the budget or parsing this one would
  // cost too much.
  std::optional<Failure> run(std::string_view pattern);
  // Only parses the pattern, with Unicode class escapes that RE2 knows read
  // as cheap classes of the same length. A pattern that parses fails as too
  // large: there is no memory for a program. When the work left cannot pay
  // for it, nothing is parsed and refused() turns true.
  Failure parse(std::string_view pattern);
  // Whether a parse was refused for want of work left.
  bool refused() const { return refused_; }
  // Whether the last compile was held below the size limit by what the
  // patterns before had spent, so that a program too large for it may not
  // be too large on its own.
  bool held_below_limit() const { return held_below_limit_; }
  // Whether the program of the pattern, if it parses, certainly holds more
  // instructions than the limit allows.
  bool certainly_too_large(std::string_view pattern);

 private:
  // Whether the program of the pattern, if it parses, certainly holds more
  // than this many instructions.
  bool certainly_exceeds(std::string_view pattern, const PatternScan& scan, std::uint64_t instructions);
  // Compiles the pattern, or with probe only parses it; nullopt when the
  // work left cannot pay for it.
  std::optional<Failure> call(std::string_view pattern, bool probe);

  bool multi_line_;
  RE2::Options options_;
  RE2::Options parse_options_;
  CompileWork& work_;
  bool refused_ = false;
  bool held_below_limit_ = false;
};

}  // namespace regex
