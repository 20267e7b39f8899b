/*
 * Walks a gate match value depth first, recursing through lists item by item. A string that splits
 * into pattern and flags has its flags read and then its pattern compiled by the shared checker.
 * Each failing literal goes to report, and a false answer unwinds every level of the recursion at
 * once.
 */
#include "judges/gate_literals.h"

#include "regex/gate_literal.h"

namespace judges {

bool check_gate_literals(const json::JsonValue& value, regex::GatePatternChecker& patterns,
                         const std::function<bool(const GateLiteralProblem&)>& report) {
  // Lists nest no deeper than the YAML reader's nesting limit.
  if (value.is_array()) {
    for (const json::JsonValue& item : value.as_array()) {
      if (!check_gate_literals(item, patterns, report)) return false;
    }
    return true;
  }
  if (!value.is_string()) return true;
  const std::string& literal = value.as_string();
  const auto parts = regex::split_gate_literal(literal);
  // A string with no literal form passes untouched.
  if (!parts) return true;
  const auto switches = regex::read_gate_flags(parts->flags);
  // Flags are read before the pattern is compiled, so a literal with both faults reports only its
  // flags.
  if (!switches) {
    const GateLiteralFault fault = switches.error() == regex::GateFlagsProblem::unsupported
                                       ? GateLiteralFault::unsupported_flags
                                       : GateLiteralFault::duplicate_flag;
    return report(GateLiteralProblem{fault, literal, {}});
  }
  if (auto compiled = patterns.check(parts->pattern, *switches); !compiled) {
    return report(GateLiteralProblem{GateLiteralFault::invalid_pattern, literal, std::move(compiled.error())});
  }
  return true;
}

}  // namespace judges
