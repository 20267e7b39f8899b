#pragma once
// Compile check of a judge gate pattern: Unicode-aware, with a compiled
// program limit of 10485760 bytes and a nesting limit of 250. The compiled
// expression is only built to prove that it compiles and is then discarded.
// The syntax is RE2's; one nesting level is one parenthesised group.
//
// The patterns checked by one GatePatternChecker share a budget of RE2
// work (compile_budget.h states its rules): whether a pattern parses, and
// whether bounds on its program settle its size, is decided without it, and
// only a pattern that needs building near the limit draws on it. A pattern
// met again is not checked again.

#include <memory>
#include <string>
#include <string_view>

#include "regex/gate_flags.h"
#include "text/result.h"

namespace regex {


// Success, or the compiler's failure text ("regex parse error:\n    ...\n
// error: ..." or "Compiled regex exceeds size limit of 10485760 bytes."),
// or, once the patterns checked before have spent the budget, "Compiled
// gate regexes exceed total size limit of 10485760 bytes.".
class GatePatternChecker {
 public:
  GatePatternChecker();
  ~GatePatternChecker();
  GatePatternChecker(const GatePatternChecker&) = delete;
  GatePatternChecker& operator=(const GatePatternChecker&) = delete;

  text::Result<void> check(std::string_view pattern, const GatePatternFlags& flags);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// One pattern checked on its own.
text::Result<void> check_gate_pattern(std::string_view pattern, const GatePatternFlags& flags);

}  // namespace regex
