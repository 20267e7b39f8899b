#pragma once
// The regular-expression literals of a gate match value, read once for both
// judge readers: the check of a Recipe's judge files reports every literal
// that fails, the strict parse the first; each words its own text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "regex/gate_pattern.h"

namespace judges {

enum class GateLiteralFault : std::uint8_t {
  unsupported_flags,  // a flag outside i, m, s and u
  duplicate_flag,     // a flag given twice
  invalid_pattern,    // the pattern does not compile
};

struct GateLiteralProblem {
  GateLiteralFault fault;
  std::string_view literal;      // the whole literal as written
  std::string compile_failure;  // the compiler's failure text, for invalid_pattern
};

// Tests every literal of the value (a text, or lists of them as deep as the
// YAML reader nests them) in order; texts that are no literal and other
// values pass. report is called for each literal that fails, and returns
// whether the walk goes on. Returns false when report stopped it.
bool check_gate_literals(const json::JsonValue& value, regex::GatePatternChecker& patterns,
                         const std::function<bool(const GateLiteralProblem&)>& report);

}  // namespace judges
