// Lookups in the generated tables of unicode_tables.inc: each table is a
// sorted list of code point ranges, searched by bisection. The lower-case
// ranges have two small indexes besides, built at compile time from them.

#include "text/unicode_tables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <span>

namespace text::tables {

namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// first..last maps to c + delta, for every code point of the range when step
// is 1, for first, first + 2, first + 4, ... when it is 2 (the code points
// between map to themselves).
struct LowerRange {
  char32_t first;
  char32_t last;
  std::int32_t delta;
  char32_t step;
};

struct LowerText {
  char32_t code_point;
  const char* text;
};

#include "text/unicode_tables.inc"

// The last entry whose first code point is at most c, or nullptr.
template <class Entry>
const Entry* entry_at_or_before(std::span<const Entry> table, char32_t c) {
  const auto it =
      std::upper_bound(table.begin(), table.end(), c, [](char32_t v, const Entry& e) { return v < e.first; });
  return it == table.begin() ? nullptr : &*(it - 1);
}

bool in_table(std::span<const CodePointRange> table, char32_t c) {
  const CodePointRange* r = entry_at_or_before(table, c);
  return r != nullptr && c <= r->last;
}

// No code point from kLowerLimit on has a lower-case form of its own.
constexpr char32_t kLowerLimit = std::max(std::end(kLowerRanges)[-1].last, std::end(kLowerTexts)[-1].code_point) + 1;

// A bit per block of 64 code points, set when a lower-case range or text
// reaches into the block: most text (CJK, emoji, the lower-case letters of
// several scripts) lies in blocks without one.
constexpr std::array<std::uint64_t, (kLowerLimit + 4095) / 4096> make_lower_bits() {
  std::array<std::uint64_t, (kLowerLimit + 4095) / 4096> bits{};
  const auto mark = [&bits](char32_t first, char32_t last) {
    for (char32_t block = first / 64; block <= last / 64; ++block) bits[block / 64] |= std::uint64_t{1} << (block % 64);
  };
  for (const LowerRange& r : kLowerRanges) mark(r.first, r.last);
  for (const LowerText& t : kLowerTexts) mark(t.code_point, t.code_point);
  return bits;
}
constexpr auto kLowerBits = make_lower_bits();

// Where to look for a code point in kLowerRanges, so that a lookup bisects a
// few ranges instead of all of them: kLowerIndex[b] is the first range that
// ends in or after the block b of 128 code points.
constexpr char32_t kLowerBlock = 128;
constexpr std::size_t kLowerBlocks = (kLowerLimit + kLowerBlock - 1) / kLowerBlock + 1;

constexpr std::array<std::uint16_t, kLowerBlocks> make_lower_index() {
  static_assert(std::size(kLowerRanges) < 0xFFFF);
  std::array<std::uint16_t, kLowerBlocks> index{};
  std::size_t i = 0;
  for (std::size_t b = 0; b < kLowerBlocks; ++b) {
    while (i < std::size(kLowerRanges) && kLowerRanges[i].last < b * kLowerBlock) ++i;
    index[b] = static_cast<std::uint16_t>(i);
  }
  return index;
}
constexpr auto kLowerIndex = make_lower_index();

}  // namespace

std::string_view unicode_version() { return kTablesUnicodeVersion; }

bool is_non_printable(char32_t c) { return in_table(kNonPrintable, c); }
bool is_grapheme_extend(char32_t c) { return in_table(kGraphemeExtend, c); }
bool is_white_space(char32_t c) { return in_table(kWhiteSpace, c); }
bool is_cased(char32_t c) { return in_table(kCased, c); }
bool is_case_ignorable(char32_t c) { return in_table(kCaseIgnorable, c); }

LowerForm lower_form(char32_t c) {
  if (c >= kLowerLimit || ((kLowerBits[c / 4096] >> (c / 64 % 64)) & 1) == 0) return {c, {}};
  const std::size_t b = c / kLowerBlock;
  // Of the ranges past the block's first, only the next block's first may
  // still begin inside this block.
  const std::size_t end = std::min<std::size_t>(kLowerIndex[b + 1] + 1, std::size(kLowerRanges));
  const LowerRange* r =
      entry_at_or_before(std::span<const LowerRange>(kLowerRanges + kLowerIndex[b], kLowerRanges + end), c);
  if (r != nullptr && c <= r->last && (c - r->first) % r->step == 0) {
    return {static_cast<char32_t>(static_cast<std::int32_t>(c) + r->delta), {}};
  }
  for (const LowerText& t : kLowerTexts) {
    if (t.code_point == c) return {c, t.text};
  }
  return {c, {}};
}

}  // namespace text::tables
