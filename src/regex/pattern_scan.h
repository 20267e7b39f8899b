#pragma once
// A pass over a pattern that reads it the way RE2's parser does, without
// building anything, to learn before RE2 runs what RE2 will spend on it and
// where it can be handed a cheaper text that it reads the same way. Private
// to src/regex/.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace regex {

// A Unicode class escape (\pL, \p{Greek}, \PN, \p{^Lu}) at [start, end), read
// where RE2 reads one: bare, or as a member of a bracketed class.
struct ClassEscape {
  std::size_t start = 0;
  std::size_t end = 0;
  bool bracketed = false;
  // Copies of it that every program compiled from the pattern holds at least:
  // the product of the least counts of the repetitions around it, and 0
  // where an alternation (which RE2 may merge) or an optional repetition
  // holds it, or inside brackets.
  std::uint64_t least_copies = 0;
};

struct PatternScan {
  std::vector<ClassEscape> class_escapes;
  // How many nodes RE2's simplified form of the pattern holds at most, which
  // it builds before it compiles anything: every counted repetition becomes
  // that many copies of what it repeats.
  std::uint64_t simplified_nodes = 0;
  // The '[' of every "[:" that starts a class member and that no ":]"
  // follows. RE2 searches the rest of the pattern for ":]" at each of them
  // before it reads the '[' as itself.
  std::vector<std::size_t> unclosed_posix_openers;
};

// Read leniently past anything malformed: RE2 fails there, and only the part
// it reads before failing has to be read as RE2 reads it.
PatternScan scan_pattern(std::string_view pattern);

}  // namespace regex
