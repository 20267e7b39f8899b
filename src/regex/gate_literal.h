#pragma once
// A gate match value written as a regular-expression literal: a slash, the
// pattern, a slash and the flags. The flags are i (case-insensitive), m
// (multi-line), s (dot matches a line feed) and u (accepted, changes
// nothing), each at most once. The judge checks of a Recipe and the strict
// judge parse read literals by these rules and word their findings apart.

#include <cstdint>
#include <optional>
#include <string_view>

#include "regex/gate_flags.h"
#include "text/result.h"

namespace regex {

struct GateLiteral {
  std::string_view pattern;  // between the first and the last '/', possibly empty
  std::string_view flags;    // after the last '/', possibly empty
};

// The parts of text when it starts with '/' and holds a further '/' after
// it; any other text (empty, "/abc", a lone "/") is no literal.
std::optional<GateLiteral> split_gate_literal(std::string_view text);

enum class GateFlagsProblem : std::uint8_t {
  unsupported,  // a character outside i, m, s and u
  duplicate,    // a flag given twice
};

// The compiler switches that the flags ask for. Every character is tested
// against the four flags before any repeat is looked for, so "xii" is
// unsupported rather than duplicate.
text::Result<GatePatternFlags, GateFlagsProblem> read_gate_flags(std::string_view flags);

}  // namespace regex
