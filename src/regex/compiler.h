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
// The compile work that the patterns of one checker may spend together, in
// instructions: one program of the size limit.
inline constexpr std::uint64_t kTotalWork = kGateTotalLimit / 8;

struct Failure {
  RE2::ErrorCode code = RE2::NoError;
  std::string arg;
  bool operator==(const Failure&) const = default;
};

// What the patterns of one checker share: the compile work spent so far and
// what each Unicode class escape compiles to on its own.
class CompileWork {
 public:
  // The instructions that one copy of the escape adds to a program, at
  // least, with case folded or not; nullopt when RE2 does not know it.
  std::optional<std::uint64_t> escape_instructions(std::string_view escape);

  bool can_spend(std::uint64_t work) const { return work <= kTotalWork && spent_ <= kTotalWork - work; }
  void spend(std::uint64_t work) { spent_ += work; }

 private:
  std::map<std::string, std::optional<std::uint64_t>, std::less<>> escapes_;
  std::uint64_t spent_ = 0;
};

class Compiler {
 public:
  Compiler(const GatePatternFlags& flags, CompileWork& work);

  // Compiles the pattern and spends its work; nullopt, and nothing spent,
  // when the work left cannot pay for parsing it.
  std::optional<Failure> run(std::string_view pattern);
  // Only parses the pattern, with Unicode class escapes that RE2 knows read
  // as cheap classes of the same length. A pattern that parses fails as too
  // large: there is no memory for a program.
  Failure parse(std::string_view pattern);
  // A lower bound of the instructions of the program the pattern compiles
  // to, if it parses.
  std::uint64_t least_instructions(std::string_view pattern);

 private:
  // With work, only when the work left can pay for parsing the pattern
  // (nullopt otherwise); work is then set to what the call spent.
  std::optional<Failure> call(std::string_view pattern, const RE2::Options& options, bool cheap_escapes, std::uint64_t* work);

  bool multi_line_;
  RE2::Options options_;
  RE2::Options parse_options_;
  CompileWork& work_;
};

}  // namespace regex
