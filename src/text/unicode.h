#pragma once
// UTF-8 and Unicode helpers shared by every layer. Texts are UTF-8; a helper
// given bytes that are not UTF-8 treats each bad byte as one character and
// never reads past the end.

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Removes Unicode White_Space characters at both ends.
std::string_view trim_unicode_whitespace(std::string_view s);
std::string_view trim_unicode_whitespace_start(std::string_view s);
// Empty after trimming Unicode white space.
bool is_blank(std::string_view s);
// Number of Unicode scalar values.
std::size_t char_count(std::string_view s);
// One or more '-'-separated segments of ASCII a-z and 0-9, none empty.
bool is_kebab_case(std::string_view s);
// Full Unicode lower-case mapping (U+212A KELVIN SIGN gives k, U+0130 gives i
// followed by U+0307).
std::string to_lower_full(std::string_view s);
// The escaped form of a value for messages: double quotes around it; '"' and
// '\' escaped; \t \r \n \0; grapheme-extending and non-printable characters
// as \u{hex}; everything else unchanged.
std::string escaped_form(std::string_view s);
// Valid UTF-8 without surrogates or overlongs.
bool is_valid_utf8(std::string_view s);

// U+FFFD REPLACEMENT CHARACTER, what a byte that is not UTF-8 reads as.
inline constexpr char32_t kReplacement = 0xFFFD;

// 10xxxxxx: a byte that only continues a character. Every other byte starts
// one, so counting the others counts the characters of valid UTF-8.
constexpr bool is_utf8_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the sequence a lead byte announces by its high bits: 1 for
// 0xxxxxxx, 2 for 110xxxxx, 3 for 1110xxxx, 4 for 11110xxx, and 0 for a byte
// that leads none (a continuation byte, 0xF8 to 0xFF). The form alone:
// decode_utf8 also refuses the overlong forms, surrogates and values past
// U+10FFFF that some of these sequences spell.
constexpr std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return lead < 0xF8 ? 4 : 0;
}

// One character read from UTF-8. A byte that does not start a complete,
// valid sequence is one character of its own: valid is false, size is 1 and
// code_point is kReplacement.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t size = 0;
  bool valid = false;
};
// Reads the character at byte offset pos (pos < s.size()). Inline: the YAML
// input check and the JSON reader call it for every non-ASCII character, and
// a call each costs 3.6% more instructions on the 2 MB non-ASCII snapshot of
// bench/speed_compare.py (callgrind).
inline Utf8Char decode_utf8(std::string_view s, std::size_t pos) {
  const Utf8Char bad{kReplacement, 1, false};
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t size;
  char32_t cp;
  // Bounds of the second byte exclude overlongs (E0, F0) and surrogates (ED)
  // and values past U+10FFFF (F4), as in RFC 3629's table.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return bad;
  }
  if (s.size() - pos < size) return bad;
  const auto b1 = static_cast<unsigned char>(s[pos + 1]);
  if (b1 < lo || b1 > hi) return bad;
  cp = (cp << 6) | (b1 & 0x3F);
  for (std::size_t i = 2; i < size; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if (!is_utf8_continuation(b)) return bad;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, size, true};
}

// Appends the UTF-8 encoding of a Unicode scalar value (anything else, a
// surrogate or a value past U+10FFFF, is appended as U+FFFD).
void append_utf8(std::string& out, char32_t code_point);
// The Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

}  // namespace text
