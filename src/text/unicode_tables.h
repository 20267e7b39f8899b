#pragma once
// The character properties and the lower-case mapping of the text layer, read
// from tables generated out of the Unicode character database
// (tools/unicode_tables/gen.cpp writes unicode_tables.inc). For src/text and
// its tests; other layers call the helpers of unicode.h.

#include <string_view>

namespace text::tables {

// The Unicode version the tables follow, as "15.0".
std::string_view unicode_version();

// General category Cc, Cf, Cs, Co, Cn, Zl or Zp, or Zs other than U+0020.
bool is_non_printable(char32_t c);
bool is_grapheme_extend(char32_t c);
bool is_white_space(char32_t c);
bool is_cased(char32_t c);
bool is_case_ignorable(char32_t c);

// The full lower-case form of c standing alone: U+03A3, whose form depends on
// the characters around it, gives U+03C3 here.
struct LowerForm {
  // c itself when c has no lower-case form of its own.
  char32_t code_point = 0;
  // The UTF-8 form instead, for the few characters (U+0130) whose form is more
  // than one character; empty otherwise.
  std::string_view text;
};
LowerForm lower_form(char32_t c);

}  // namespace text::tables
