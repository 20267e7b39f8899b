#pragma once
// The switches and limits of a gate pattern compile: what the check of one
// pattern is asked with, apart from the check itself, so that the units
// below it need not include its header.

namespace regex {

inline constexpr long long kGateProgramLimit = 10485760;
inline constexpr int kGateNestingLimit = 250;
inline constexpr long long kGateTotalLimit = 10485760;

struct GatePatternFlags {
  bool case_insensitive = false;
  bool multi_line = false;
  bool dot_matches_new_line = false;
};

}  // namespace regex
