// The Unicode helpers: white-space trimming, counting, kebab-case, the full
// lower-case mapping, the escaped form of values, the byte classes of UTF-8
// and its decoding, bad bytes included.

#include "text/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Unicode, TrimUnicodeWhiteSpace) {
  struct Row {
    std::string input;
    std::string both;
    std::string start;
  };
  const Row rows[] = {
      {"", "", ""},
      {"abc", "abc", "abc"},
      {" \t\r\n\v\fabc \t", "abc", "abc \t"},
      // NO-BREAK SPACE, IDEOGRAPHIC SPACE, LINE SEPARATOR, NEXT LINE.
      {"\u00a0a b\u3000", "a b", "a b\u3000"},
      {"\u2028\u0085x\u2029", "x", "x\u2029"},
      // ZERO WIDTH SPACE and the byte-order mark are not White_Space.
      {"\u200bx\u200b", "\u200bx\u200b", "\u200bx\u200b"},
      {"\ufeff x", "\ufeff x", "\ufeff x"},
      {" \u00a0\u3000 ", "", ""},
      // Bad bytes are characters that are not white space.
      {" \xff ", "\xff", "\xff "},
      {"\xe3\x80 ", "\xe3\x80", "\xe3\x80 "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(text::trim_unicode_whitespace(row.input), row.both);
    EXPECT_EQ(text::trim_unicode_whitespace_start(row.input), row.start);
    EXPECT_EQ(text::is_blank(row.input), row.both.empty());
  }
}

TEST(Unicode, CharCountAndValidity) {
  struct Row {
    std::string input;
    std::size_t count;
    bool valid;
  };
  const Row rows[] = {
      {"", 0, true},
      {"abc"s + '\0', 4, true},
      {"\u00e9\u20ac\U0001F600", 3, true},
      {"\xed\x9f\xbf\xee\x80\x80\xf4\x8f\xbf\xbf", 3, true},  // U+D7FF, U+E000, U+10FFFF
      {"\xff\xfe", 2, false},
      {"\xc0\xaf", 2, false},          // overlong '/'
      {"\xe0\x80\xaf", 3, false},      // overlong, three bytes
      {"\xed\xa0\x80", 3, false},      // surrogate U+D800
      {"\xf4\x90\x80\x80", 4, false},  // past U+10FFFF
      {"\xe2\x82", 2, false},          // truncated at the end
      {"\xe2\x82x", 3, false},         // truncated before ASCII
      {"\x80\xbf", 2, false},          // lone continuation bytes
      {"\xf0\x9f\x98", 3, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(text::escaped_form(row.input));
    EXPECT_EQ(text::char_count(row.input), row.count);
    EXPECT_EQ(text::is_valid_utf8(row.input), row.valid);
  }
}

TEST(Unicode, DecodeAndEncode) {
  const std::string s = "a\u00e9\u20ac\U0001F600";
  const char32_t expected[] = {U'a', 0xE9, 0x20AC, 0x1F600};
  std::size_t pos = 0;
  std::string round_trip;
  for (const char32_t want : expected) {
    const text::Utf8Char ch = text::decode_utf8(s, pos);
    EXPECT_TRUE(ch.valid);
    EXPECT_EQ(ch.code_point, want);
    text::append_utf8(round_trip, ch.code_point);
    pos += ch.size;
  }
  EXPECT_EQ(pos, s.size());
  EXPECT_EQ(round_trip, s);

  const text::Utf8Char bad = text::decode_utf8("\xe2\x82", 0);
  EXPECT_FALSE(bad.valid);
  EXPECT_EQ(bad.size, 1u);
  EXPECT_EQ(bad.code_point, 0xFFFDu);

  std::string replaced;
  text::append_utf8(replaced, 0xD800);
  text::append_utf8(replaced, 0x110000);
  EXPECT_EQ(replaced, "\ufffd\ufffd");
}

TEST(Unicode, UnicodeWhiteSpaceProperty) {
  for (const unsigned c : {0x09u, 0x20u, 0x85u, 0xA0u, 0x1680u, 0x2000u, 0x200Au, 0x2028u, 0x202Fu, 0x205Fu, 0x3000u}) {
    EXPECT_TRUE(text::is_unicode_white_space(c)) << std::hex << c;
  }
  for (const unsigned c : {0x00u, 0x41u, 0x180Eu, 0x200Bu, 0x2060u, 0xFEFFu}) {
    EXPECT_FALSE(text::is_unicode_white_space(c)) << std::hex << c;
  }
}

TEST(Unicode, KebabCase) {
  for (const char* good : {"a", "0", "abc", "my-judge-2", "a-b-c", "9-lives"}) {
    EXPECT_TRUE(text::is_kebab_case(good)) << good;
  }
  for (const char* bad : {"", "-", "-a", "a-", "a--b", "A", "my_judge", "a b", " a", "a.b", "caf\u00e9", "\u212a"}) {
    EXPECT_FALSE(text::is_kebab_case(bad)) << bad;
  }
}

TEST(Unicode, ToLowerFull) {
  struct Row {
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      {"", ""},
      {"LocalHost", "localhost"},
      {"\u212a", "k"},        // KELVIN SIGN
      {"\u0130", "i\u0307"},  // CAPITAL I WITH DOT ABOVE, full mapping
      {"I", "i"},             // no Turkish rule in the root locale
      {"\u00c9T\u00c9", "\u00e9t\u00e9"},
      {"\u0391\u03a3", "\u03b1\u03c2"},  // final sigma
      {"\u03a3\u0391", "\u03c3\u03b1"},  // sigma not final
      {"\U00010400", "\U00010428"},      // outside the BMP
      {"A\xffZ"s, "a\xffz"s},            // bad bytes pass through
      {"\xe2\x82Q", "\xe2\x82q"},
      {"A\0B"s, "a\0b"s},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(text::escaped_form(row.input));
    EXPECT_EQ(text::to_lower_full(row.input), row.expected);
  }
}

TEST(Unicode, EscapedForm) {
  struct Row {
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {R"(say "hi" \ 'there')", R"("say \"hi\" \\ 'there'")"},
      {"\t\r\n"s + '\0', R"("\t\r\n\0")"},
      {"\x01\x1b\x7f", R"("\u{1}\u{1b}\u{7f}")"},
      {"\u0085", R"("\u{85}")"},
      // Printable non-ASCII text stays, an emoji too.
      {"caf\u00e9 \u65e5\u672c \U0001F600", "\"caf\u00e9 \u65e5\u672c \U0001F600\""},
      // Combining marks extend a grapheme and are shown by code point.
      {"e\u0301", R"("e\u{301}")"},
      {"\u0915\u094d", "\"\u0915\\u{94d}\""},
      {"\U0001F44D\U0001F3FD", "\"\U0001F44D\U0001F3FD\""},  // skin tone is not an extender
      {"\u2764\ufe0f", "\"\u2764\\u{fe0f}\""},               // variation selector
      // Spaces other than U+0020, separators, format characters.
      {"a\u00a0b\u3000", R"("a\u{a0}b\u{3000}")"},
      {"\u2028\u2029", R"("\u{2028}\u{2029}")"},
      {"\u200b\u200d\ufeff\u00ad", R"("\u{200b}\u{200d}\u{feff}\u{ad}")"},
      // Private use, unassigned and non-characters.
      {"\ue000\U0010fffd", R"("\u{e000}\u{10fffd}")"},
      {"\u0378\uffff", R"("\u{378}\u{ffff}")"},
      // A byte that is not UTF-8 is shown as U+FFFD.
      {"a\xffz", "\"a\ufffdz\""},
      {"\xe2\x82", "\"\ufffd\ufffd\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(text::escaped_form(row.input), row.expected);
  }
}

// The length a lead byte announces, at both ends of each range of the form:
// the overlong leads C0, C1 and E0, the surrogate lead ED and the leads past
// U+10FFFF (F5 to F7) announce a length by their bits, which decode_utf8
// then refuses.
TEST(Unicode, SequenceLengthByLeadByte) {
  const struct {
    unsigned char lead;
    std::size_t length;
  } rows[] = {
      {0x00, 1}, {0x7F, 1}, {0x80, 0}, {0xBF, 0}, {0xC0, 2}, {0xC1, 2}, {0xC2, 2}, {0xDF, 2}, {0xE0, 3},
      {0xED, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 4}, {0xF7, 4}, {0xF8, 0}, {0xFE, 0}, {0xFF, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.lead));
    EXPECT_EQ(text::utf8_sequence_length(row.lead), row.length);
    EXPECT_EQ(text::is_utf8_continuation(row.lead), row.lead >= 0x80 && row.lead <= 0xBF);
  }
}

// Every scalar value's encoding has the length its lead byte announces, a
// lead that is no continuation byte and continuation bytes after it.
TEST(Unicode, EveryEncodingAgreesWithTheByteClasses) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    text::append_utf8(bytes, c);
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const auto code_point = static_cast<unsigned>(c);
    ASSERT_EQ(text::utf8_sequence_length(lead), bytes.size()) << code_point;
    ASSERT_FALSE(text::is_utf8_continuation(lead)) << code_point;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
      ASSERT_TRUE(text::is_utf8_continuation(static_cast<unsigned char>(bytes[i]))) << code_point;
    }
  }
}

}  // namespace
