#pragma once
// How much RE2 work the gate patterns of one call may cost, and when a
// pattern needs any of it. Plain integers only: this unit decides, the
// compiler (compiler.h) measures and builds. Private to src/regex/.
//
// A pattern is decided by the cheapest step that can decide it:
//
//   1. Whether it parses is asked of RE2's parser alone, on a text that reads
//      the same and folds no case. That costs time linear in the pattern,
//      never draws on the budget and is never refused, so a pattern that
//      does not parse always gets its own parse error.
//   2. A pattern that parses has bounds on its program, from a scan and from
//      what the classes in it compile to on their own (each class measured
//      once a call). A least count past the limit is the size-limit failure;
//      a most count within it is a program that fits. Neither builds it.
//   3. Only a pattern that its bounds leave open is compiled, and always
//      with the whole size limit, so that "too large" is its own verdict.
//
// Invariants, on which the texts of the failures rest:
//
//   - Steps 1 and 2 never fail for want of budget: a parse, the bounds and
//     an exact answer from them cost nothing here. Measuring a class draws
//     on a budget of its own, and a class it cannot pay for bounds nothing
//     (step 3 then decides). Only step 3 draws on the compile budget.
//   - A step starts only when what is left pays for the most it can cost,
//     so the budget is never overspent; a compile that fails as too large
//     is charged the whole limit it was given.
//   - The compile budget pays for one compile at the limit whose parse costs
//     up to kFirstCompileParseWork besides, so the first pattern of a call
//     that needs a compile gets one. A pattern is refused for the total only
//     when it parses, its bounds leave it open and what is left cannot pay
//     for the compile: a pattern that may compile alone.
//   - What one call spends has this bound, whatever its patterns: the time
//     of a call is linear in its input plus at most the budget's worth of
//     RE2 work.

#include <algorithm>
#include <cstdint>

#include "regex/gate_flags.h"

namespace regex {

// RE2 builds a program of at most this many instructions within the size
// limit: 8 bytes each, after the 440 bytes of the program itself.
inline constexpr std::uint64_t kMaxInstructions = (kGateProgramLimit - 440) / 8;

// The budgets, in instructions of RE2 work. RE2 takes up to 1.4 us an
// instruction (a program of Unicode classes; plain text takes a third of
// that), so a call spends at most about two seconds here: one compile at
// the limit, some more, and measuring classes besides.
// bench/gate_budget_bench.py prints the calls that spend it all.
inline constexpr std::uint64_t kCompileWork = kMaxInstructions + kMaxInstructions / 4;
inline constexpr std::uint64_t kMeasureWork = kMaxInstructions / 8;

// What a compile may cost beyond its program and still be paid for when it
// is the first of a call.
inline constexpr std::uint64_t kFirstCompileParseWork = kCompileWork - kMaxInstructions;
static_assert(kFirstCompileParseWork >= 300000, "room for the parse of a large pattern besides one full program");

// What a pattern that parses needs, from its bounds.
enum class SizeVerdict {
  fits,       // the most it can hold is within the limit
  too_large,  // the least it holds is past the limit
  compile,    // only building it can tell, and the budget pays for that
  undecided,  // only building it can tell, and the budget cannot pay
};

// Work spent against a bound; never past it.
class Tally {
 public:
  explicit constexpr Tally(std::uint64_t bound) : bound_(bound) {}
  std::uint64_t left() const { return bound_ - spent_; }
  bool affords(std::uint64_t most) const { return most <= left(); }
  void spend(std::uint64_t work) { spent_ += std::min(work, left()); }

 private:
  std::uint64_t bound_;
  std::uint64_t spent_ = 0;
};

class CompileBudget {
 public:
  // Measuring a class on its own.
  Tally& measure() { return measure_; }
  const Tally& measure() const { return measure_; }
  Tally& compile() { return compile_; }
  const Tally& compile() const { return compile_; }

  // The verdict for a pattern whose program holds at least least and at
  // most most instructions, and whose compile costs parse_work besides.
  SizeVerdict size_verdict(std::uint64_t least, std::uint64_t most, std::uint64_t parse_work) const {
    if (least > kMaxInstructions) return SizeVerdict::too_large;
    if (most <= kMaxInstructions) return SizeVerdict::fits;
    if (compile_.affords(std::min(most, kMaxInstructions) + std::min(parse_work, kCompileWork))) {
      return SizeVerdict::compile;
    }
    return SizeVerdict::undecided;
  }

 private:
  Tally measure_{kMeasureWork};
  Tally compile_{kCompileWork};
};

}  // namespace regex
