// Splitting a /pattern/flags literal and reading its flags.

#include "regex/gate_literal.h"

namespace regex {

// Splits a literal at its first and last slash, then turns the flag letters into compiler
// switches, refusing foreign or repeated letters.
std::optional<GateLiteral> split_gate_literal(std::string_view text) {
  if (text.empty() || text[0] != '/') return std::nullopt;
  // Cutting at the last slash lets the pattern hold slashes: "/a/b/i" gives pattern "a/b" and
  // flags "i".
  const std::size_t last = text.rfind('/');
  // The only slash is the leading one.
  if (last == 0) return std::nullopt;
  return GateLiteral{text.substr(1, last - 1), text.substr(last + 1)};
}

text::Result<GatePatternFlags, GateFlagsProblem> read_gate_flags(std::string_view flags) {
  if (flags.find_first_not_of("imsu") != std::string_view::npos) return text::unexpected(GateFlagsProblem::unsupported);
  for (std::size_t i = 0; i < flags.size(); ++i) {
    // Each letter looks for a later copy of itself, so "ii" fails at i = 0.
    if (flags.find(flags[i], i + 1) != std::string_view::npos) return text::unexpected(GateFlagsProblem::duplicate);
  }
  GatePatternFlags switches;
  switches.case_insensitive = flags.find('i') != std::string_view::npos;
  switches.multi_line = flags.find('m') != std::string_view::npos;
  switches.dot_matches_new_line = flags.find('s') != std::string_view::npos;
  return switches;
}

}  // namespace regex
