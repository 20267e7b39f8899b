// The ASCII character classes every layer reads digits and hex digits with.

#include "text/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Ascii, HexValueAtTheEdgesOfEachRange) {
  const struct {
    char c;
    int value;
  } cases[] = {
      {'0', 0},  {'9', 9},  {'a', 10}, {'f', 15},  {'A', 10},    {'F', 15},    {'/', -1}, {':', -1}, {'`', -1},
      {'g', -1}, {'@', -1}, {'G', -1}, {'\0', -1}, {'\x80', -1}, {'\xff', -1}, {'x', -1}, {' ', -1},
  };
  for (const auto& c : cases) EXPECT_EQ(text::hex_value(c.c), c.value) << static_cast<int>(c.c);
}

TEST(Ascii, ClassesAgreeOverEveryByte) {
  int digits = 0;
  int hex = 0;
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(text::is_ascii_hex(c), text::hex_value(c) >= 0) << b;
    if (text::is_ascii_digit(c)) {
      ++digits;
      EXPECT_EQ(text::hex_value(c), b - '0') << b;
    }
    hex += text::is_ascii_hex(c) ? 1 : 0;
  }
  EXPECT_EQ(digits, 10);
  EXPECT_EQ(hex, 22);
}

// Only the 26 capitals change: a fold by bit 0x20 would also join '@' and
// '`', '[' and '{', and the bytes of UTF-8 sequences (C3 and E3).
TEST(Ascii, LowerFoldsTheCapitalsAlone) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool capital = b >= 'A' && b <= 'Z';
    EXPECT_EQ(text::ascii_lower(c), capital ? static_cast<char>(b + 32) : c) << b;
  }
  const struct {
    const char* text;
    const char* lower_word;
    bool equal;
  } rows[] = {
      {"LocalHost", "localhost", true}, {"localhost", "localhost", true}, {"localhost.", "localhost", false},
      {"localhos", "localhost", false}, {"XN--", "xn--", true},           {"Xn--", "xn--", true},
      {"xN-\x0d", "xn--", false},      {"@", "`", false},                {"[", "{", false},
      {"\xc3", "\xe3", false},        {"", "", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(text::equals_ascii_lower(row.text, row.lower_word), row.equal);
  }
}

}  // namespace
