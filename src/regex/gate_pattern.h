#pragma once
// Compile check of a judge gate pattern: Unicode-aware, with a compiled
// program limit of 10485760 bytes and a nesting limit of 250. The compiled
// expression is only built to prove that it compiles and is then discarded.
// The syntax is RE2's; one nesting level is one parenthesised group.

#include <string>
#include <string_view>

#include "text/result.h"

namespace regex {

inline constexpr long long kGateProgramLimit = 10485760;
inline constexpr int kGateNestingLimit = 250;

struct GatePatternFlags {
  bool case_insensitive = false;
  bool multi_line = false;
  bool dot_matches_new_line = false;
};

// Success, or the compiler's failure text ("regex parse error:\n    ...\n
// error: ..." or "Compiled regex exceeds size limit of 10485760 bytes.").
text::Result<void> check_gate_pattern(std::string_view pattern, const GatePatternFlags& flags);

}  // namespace regex
