#pragma once
// ASCII-only word rules shared by the judge checks: identifiers and
// lower-case slugs, tested on the text as written.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace text {

inline bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_letter(char c) { return is_ascii_lower(c) || (c >= 'A' && c <= 'Z'); }

// An ASCII letter or '_', then ASCII letters, digits or '_'.
inline bool is_ascii_identifier(std::string_view s) {
  if (s.empty() || !(is_ascii_letter(s[0]) || s[0] == '_')) return false;
  return std::all_of(s.begin() + 1, s.end(),
                     [](char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; });
}

// 1 to max_bytes bytes, each a lower-case ASCII letter, '-' or, when digits
// is set, an ASCII digit.
inline bool is_lower_slug(std::string_view s, bool digits, std::size_t max_bytes) {
  if (s.empty() || s.size() > max_bytes) return false;
  return std::all_of(s.begin(), s.end(),
                     [digits](char c) { return is_ascii_lower(c) || c == '-' || (digits && is_ascii_digit(c)); });
}

}  // namespace text
