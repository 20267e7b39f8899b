// The gate pattern compile check: the first byte picks the switches, the rest
// is the pattern.

#include <string>

#include "fuzz_support.h"
#include "regex/gate_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  regex::GatePatternFlags flags;
  flags.case_insensitive = (data[0] & 1) != 0;
  flags.multi_line = (data[0] & 2) != 0;
  flags.dot_matches_new_line = (data[0] & 4) != 0;
  const std::string_view pattern = fuzz::as_text(data + 1, size - 1);
  auto outcome = [&] {
    auto result = regex::check_gate_pattern(pattern, flags);
    return result ? std::string("ok") : result.error();
  };
  fuzz::expect_same(outcome(), outcome(), "gate pattern");
  return 0;
}
