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

// One character read from UTF-8. A byte that does not start a complete,
// valid sequence is one character of its own: valid is false, size is 1 and
// code_point is U+FFFD.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t size = 0;
  bool valid = false;
};
// Reads the character at byte offset pos (pos < s.size()).
Utf8Char decode_utf8(std::string_view s, std::size_t pos);
// Appends the UTF-8 encoding of a Unicode scalar value (anything else, a
// surrogate or a value past U+10FFFF, is appended as U+FFFD).
void append_utf8(std::string& out, char32_t code_point);
// The Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

}  // namespace text
