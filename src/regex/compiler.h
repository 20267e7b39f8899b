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

namespace regex {

// RE2 gives two thirds of max_mem to the forward program, the only one a
// compile check builds, so this gives that program exactly our limit.
inline constexpr long long kMaxMem = kGateProgramLimit * 3 / 2;
// RE2's instructions take 8 bytes, so the program limit allows this many.
inline constexpr std::uint64_t kMaxInstructions = kGateProgramLimit / 8;
// The compile work that the patterns of one checker may spend before later
// ones are refused, in instructions: one program of the size limit.
inline constexpr std::uint64_t kTotalWork = kGateTotalLimit / 8;
// What parsing one pattern may cost. Twice the total, so that a pattern
// whose program passes the size limit is refused as too large rather than
// as too costly to parse, unless its parse alone is out of proportion.
inline constexpr std::uint64_t kPatternParseWork = 2 * kTotalWork;
// Parsing without compiling, to find where a pattern fails, goes on until
// all patterns together have spent this much.
inline constexpr std::uint64_t kProbeWork = kPatternParseWork;

// The options of every compile: UTF-8, silent, the switches (but the
// multi-line one, which is a flag group in front of the pattern) and max_mem.
RE2::Options gate_options(const GatePatternFlags& flags);

struct Failure {
  RE2::ErrorCode code = RE2::NoError;
  std::string arg;
  bool operator==(const Failure&) const = default;
};

// What the patterns of one checker share: the compile work spent so far and
// what each Unicode class escape compiles to on its own. The work is counted
// in program instructions: what RE2 compiles, plus for what it parses one
// per byte of the pattern and, for each Unicode class escape, the size of
// the escape's own program, which follows the number of ranges RE2 builds.
class CompileWork {
 public:
  // The size of the program of the escape alone; nullopt when RE2 refuses
  // it.
  std::optional<std::uint64_t> escape_size(std::string_view escape);
  // The fewest instructions that one copy of the escape adds to a larger
  // program, with case folded or not; 0 when RE2 refuses it.
  std::uint64_t escape_least_added(std::string_view escape);

  // Whether a pattern that costs this much to parse may be compiled, or only
  // parsed.
  bool can_compile(std::uint64_t parse_work) const { return parse_work <= kPatternParseWork && spent_ < kTotalWork; }
  bool can_probe(std::uint64_t parse_work) const {
    return parse_work <= kProbeWork && spent_ <= kProbeWork - parse_work;
  }
  void spend(std::uint64_t work) { spent_ += work; }

 private:
  struct Escape {
    std::optional<std::uint64_t> size;
    std::optional<std::uint64_t> folded_size;
  };
  Escape& escape(std::string_view text);
  std::optional<std::uint64_t> measure(std::string_view escape, bool fold);

  std::map<std::string, Escape, std::less<>> escapes_;
  std::uint64_t spent_ = 0;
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
  // Whether the program of the pattern, if it parses, certainly holds more
  // instructions than the limit allows.
  bool certainly_too_large(std::string_view pattern);

 private:
  // Compiles the pattern, or with probe only parses it; nullopt when the
  // work left cannot pay for it.
  std::optional<Failure> call(std::string_view pattern, bool probe);

  bool multi_line_;
  RE2::Options options_;
  RE2::Options parse_options_;
  CompileWork& work_;
  bool refused_ = false;
};

}  // namespace regex
