#pragma once
// A pass over a pattern that reads it the way RE2's parser does, without
// building anything, to learn before RE2 runs what RE2 will spend on it and
// where it can be handed a cheaper text that it reads the same way. Private
// to src/regex/.

#include <algorithm>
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
  // Read with case folded: under the switch or a flag group that sets it.
  bool folded = false;
};

// A class that RE2 compiles on its own, wherever it stands: a bracketed
// class, or a Unicode class escape outside brackets, at [start, end).
struct ClassAtom {
  std::size_t start = 0;
  std::size_t end = 0;
  // Read with case folded: under the switch or a flag group that sets it.
  bool folded = false;
  // Copies of it that a program compiled from the pattern holds at most:
  // the product of the most copies of every repetition around it.
  std::uint64_t most_copies = 1;
  // The most instructions one copy adds, known without RE2; 0 when only
  // RE2 can tell (a Unicode class escape, a POSIX class, a negated or
  // case-folded class).
  std::uint64_t known_most = 0;
  // What folding its ranges costs RE2's parser, in instructions' worth.
  std::uint64_t fold_work = 0;
};

struct PatternScan {
  std::vector<ClassEscape> class_escapes;
  std::vector<ClassAtom> class_atoms;
  // The most instructions of a program compiled from the pattern beyond
  // those of its class atoms: the program's own, its literals, operators
  // and groups, each times the copies that the repetitions around it make.
  std::uint64_t most_other_instructions = 0;
  // The least instructions of its literal characters: one each, times the
  // least copies of the repetitions around it, and none in an alternation.
  std::uint64_t least_literal_instructions = 0;
  // The 'i' of every flag group ("(?i)", "(?mi:"), where a text that reads
  // the same but folds nothing may hold another flag.
  std::vector<std::size_t> fold_flags;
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
// folded tells whether the pattern starts with case folded.
PatternScan scan_pattern(std::string_view pattern, bool folded = false);

// What one instruction count of the scan may reach: counts stop here, far
// past anything RE2 builds.
inline constexpr std::uint64_t kScanCountCap = 0xFFFFFFFFu;

// Sums and products of such counts, stopping at the cap.
inline std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kScanCountCap); }
inline std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
  return std::min(std::min(a, kScanCountCap) * std::min(b, kScanCountCap), kScanCountCap);
}

}  // namespace regex
