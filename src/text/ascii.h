#pragma once
// ASCII character classes and word rules shared by every layer: digits, hex
// digits, identifiers and lower-case slugs, tested on the bytes as written.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace text {

inline bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_letter(char c) { return is_ascii_lower(c) || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_hex(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// One or more bytes, each an ASCII digit.
inline bool is_ascii_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), is_ascii_digit);
}

// The value of a hex digit, or -1 for any other byte.
inline int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte with an ASCII capital turned into its small letter; any other
// byte as it is.
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether s is lower_word, which is written in small letters, but for the
// case of its ASCII letters.
inline bool equals_ascii_lower(std::string_view s, std::string_view lower_word) {
  if (s.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (ascii_lower(s[i]) != lower_word[i]) return false;
  }
  return true;
}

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
