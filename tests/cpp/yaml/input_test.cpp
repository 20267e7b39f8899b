// The character check of the YAML input: which bytes a failure names when a
// character is not UTF-8 or not printable, and where it stands.

#include "yaml/input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(YamlInput, PassesPrintableCharacters) {
  // NEL, the BMP outside the surrogates and U+FFFE/FFFF, and every plane
  // above it.
  const std::string text =
      "a\n\xC2\x85\xC3\xA9\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\n";
  std::size_t line_feeds = 0;
  EXPECT_FALSE(yaml::detail::check_characters(text, line_feeds).has_value());
  EXPECT_EQ(line_feeds, 2u);
}

TEST(YamlInput, NamesTheBytesOfABadCharacter) {
  struct Row {
    std::string input;
    std::string named;  // the bytes the failure names, in its \x form
    std::uint64_t line, column;
  };
  const Row rows[] = {
      // The whole sequence, its shape complete: a C1 control, U+FFFE, an
      // overlong form, a surrogate, a value past U+10FFFF.
      {"ab\xC2\x80", "\\xc2\\x80", 1, 3},
      {"ab\xEF\xBF\xBE", "\\xef\\xbf\\xbe", 1, 3},
      {"ab\xC0\x80", "\\xc0\\x80", 1, 3},
      {"ab\xE0\x80\x80", "\\xe0\\x80\\x80", 1, 3},
      {"ab\xF0\x80\x80\x80", "\\xf0\\x80\\x80\\x80", 1, 3},
      {"ab\xED\xA0\x80", "\\xed\\xa0\\x80", 1, 3},
      {"ab\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", 1, 3},
      {"ab\xF7\xBF\xBF\xBF", "\\xf7\\xbf\\xbf\\xbf", 1, 3},
      // The first byte alone: no lead byte, a sequence cut short or broken.
      {"ab\x80", "\\x80", 1, 3},
      {"ab\xF8\x80\x80\x80", "\\xf8", 1, 3},
      {"ab\xE2\x82", "\\xe2", 1, 3},
      {"ab\xE2\x82x", "\\xe2", 1, 3},
      {"ab\xF0\x9F\x98", "\\xf0", 1, 3},
      // Controls; a position after a line and multi-byte characters.
      {"ab\x01", "\\x01", 1, 3},
      {"x\n\xC3\xA9\xC3\xA9\x7F", "\\x7f", 2, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.input));
    std::size_t line_feeds = 0;
    const auto error = yaml::detail::check_characters(row.input, line_feeds);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->message, "unexpected character: `" + row.named + "'");
    ASSERT_TRUE(error->mark.has_value());
    EXPECT_EQ(error->mark->line, row.line);
    EXPECT_EQ(error->mark->column, row.column);
  }
}

}  // namespace
