// The character check of the input against a plain check that decodes one
// character at a time: every length up to past three SSE blocks, a byte
// sequence of each kind (refused, allowed, cut short by the end of the
// text) at every place over texts with and without line feeds, and one that
// ends a run behind a character past ASCII or a line break at every place
// before it. Both forms are compared: the one this machine runs and the one
// a build without SSE2 runs. Each text sits in a buffer of its own exact
// size, so a read past its end shows under AddressSanitizer.
// Last, which bytes a failure names for a character that is not UTF-8 or
// not printable, and where it stands.

#include "yaml/input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "yaml/messages.h"

namespace {

using Check = std::optional<yaml::Error> (*)(std::string_view, std::size_t&);

// c-printable (YAML 1.2.2, production [1]).
bool printable(std::uint32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0x7E) || c == 0x85 || (c >= 0xA0 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

struct Outcome {
  std::optional<yaml::Error> error;
  std::size_t line_feeds = 0;
};

// One character at a time. A byte that starts no UTF-8 sequence, or whose
// sequence is cut short or has a byte that does not continue it, is refused
// alone; a whole sequence is refused when it is overlong or its character
// is not printable. The failure stands where the refused bytes start:
// line breaks are LF, CR LF and a lone CR, and columns count characters.
Outcome reference(std::string_view s) {
  Outcome out;
  yaml::Mark mark;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t k = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
    std::size_t bad = 0;
    std::uint32_t c = k == 1 ? lead : k == 2 ? lead & 0x1F : k == 3 ? lead & 0x0F : lead & 0x07;
    if (k == 0 || i + k > s.size()) {
      bad = 1;
    } else {
      for (std::size_t j = 1; j < k && bad == 0; ++j) {
        const auto next = static_cast<unsigned char>(s[i + j]);
        if ((next & 0xC0) != 0x80) bad = 1;
        c = (c << 6) | (next & 0x3F);
      }
      const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
      if (bad == 0 && (c < least[k] || !printable(c))) bad = k;
    }
    if (bad != 0) {
      out.error = yaml::Error{yaml::msg::unexpected_character(s.substr(i, bad)), mark};
      return out;
    }
    if (c == '\n' || (c == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) {
      ++mark.line;
      mark.column = 1;
    } else if (c != '\r') {
      ++mark.column;
    }
    out.line_feeds += c == '\n';
    i += k;
  }
  return out;
}

// The outcome in one line, which holds all of it.
std::string shown(const Outcome& o) {
  std::string s = "line feeds " + std::to_string(o.line_feeds);
  if (o.error) {
    s += ", error \"" + o.error->message + "\"";
    if (o.error->mark) s += " at " + std::to_string(o.error->mark->line) + ":" + std::to_string(o.error->mark->column);
  }
  return s;
}

// The outcome of `check` on the text, read from a buffer of exactly its size.
Outcome run(Check check, const std::string& text) {
  std::unique_ptr<char[]> exact(new char[text.size()]);
  std::memcpy(exact.get(), text.data(), text.size());
  Outcome out;
  out.line_feeds = 12345;  // reset by the check
  out.error = check(std::string_view(exact.get(), text.size()), out.line_feeds);
  return out;
}

// Refused, allowed, and at the end of a text cut short.
const std::string_view kSequences[] = {
    // Controls and DEL; the next bytes up, which pass.
    std::string_view("\x00", 1), "\x01", "\x08", "\x0B", "\x0C", "\x1B", "\x1F", "\x7F", " ", "~",
    // The allowed breaks and tab.
    "\t", "\n", "\r", "\r\n",
    // Bytes that start no sequence, and sequences broken inside.
    "\x80", "\xBF", "\xF8\x88\x80\x80\x80", "\xFF", "\xC3" "a", "\xE6\x97" "a", "\xF0\x9F\x98" "a",
    // Overlong forms, surrogates, past U+10FFFF, U+FFFE, C1 controls.
    "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xF0\x80\x80\x80", "\xED\xA0\x80", "\xED\xBF\xBF",
    "\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xC2\x80", "\xC2\x9F",
    // Printable past ASCII, at the edges of the ranges: NEL, U+00A0,
    // U+D7FF, U+E000, U+FEFF, U+FFFD, U+10000, U+10FFFF.
    "\xC2\x85", "\xC2\xA0", "\xC3\xA9", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBB\xBF", "\xEF\xBF\xBD",
    "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF"};

// What stands before the sequence: characters past ASCII (which leave the
// sixteen-byte run and come back to it at another offset) and line breaks,
// in front of the sequences that end a run or pass it.
const std::string_view kBefore[] = {"\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\n", "\r"};
const std::string_view kBehind[] = {"\x01", "\x7F", "\x80", "\n", "\xC3\xA9", "\xEF\xBF\xBE"};

// Printable text, or printable text with line feeds, tabs and a CR LF.
std::string background(std::size_t n, bool breaks) {
  std::string s(n, 'a');
  for (std::size_t i = 0; i < n; ++i) {
    s[i] = static_cast<char>('a' + i % 26);
    if (breaks && i % 7 == 6) s[i] = '\n';
    if (breaks && i % 11 == 3) s[i] = '\t';
    if (breaks && i % 17 == 9 && i + 1 < n) s[i] = '\r', s[i + 1] = '\n', ++i;
  }
  return s;
}

void put(std::string& s, std::size_t at, std::string_view bytes) {
  for (std::size_t k = 0; k < bytes.size() && at + k < s.size(); ++k) s[at + k] = bytes[k];
}

// False, with a failure that shows the text, where check and reference differ.
bool agrees(Check check, const std::string& text) {
  const Outcome got = run(check, text);
  const Outcome want = reference(text);
  if (shown(got) == shown(want)) return true;
  ADD_FAILURE() << testing::PrintToString(text) << " (" << text.size() << " bytes)\n  got  " << shown(got)
                << "\n  want " << shown(want);
  return false;
}

void expect_same_as_reference(Check check) {
  constexpr std::size_t kLongest = 50;
  for (std::size_t n = 0; n <= kLongest; ++n) {
    for (std::size_t at = 0; at <= n; ++at) {
      for (bool breaks : {false, true}) {
        for (std::string_view sequence : kSequences) {
          std::string text = background(n, breaks);
          put(text, at, sequence);
          if (!agrees(check, text)) return;
        }
      }
      for (std::string_view sequence : kBehind) {
        for (std::string_view before : kBefore) {
          for (std::size_t b = 0; b + before.size() <= at; ++b) {
            std::string text = background(n, true);
            put(text, b, before);
            put(text, at, sequence);
            if (!agrees(check, text)) return;
          }
        }
      }
    }
  }
}

TEST(YamlCharacterCheck, AgreesWithOneCharacterAtATime) { expect_same_as_reference(yaml::detail::check_characters); }

TEST(YamlCharacterCheck, AgreesWithOneCharacterAtATimeWithoutSse2) {
  expect_same_as_reference(yaml::detail::check_characters_by_words);
}

// A few outcomes written out, which hold the reference itself to the rules.
TEST(YamlCharacterCheck, NamesTheRefusedBytesWhereTheyStand) {
  struct Row {
    std::string text;
    std::string_view expected;
  };
  const Row rows[] = {
      {"plain\ntext\r\nhere\n", "line feeds 3"},
      {"a\nb\rc\r\n\xC3\xA9\x01", "line feeds 2, error \"unexpected character: `\\x01'\" at 4:2"},
      {"\xEF\xBF\xBE", "line feeds 0, error \"unexpected character: `\\xef\\xbf\\xbe'\" at 1:1"},
      {std::string("x\0", 2), "line feeds 0, error \"unexpected character: `\\x00'\" at 1:2"},
      {"ab\xC3", "line feeds 0, error \"unexpected character: `\\xc3'\" at 1:3"},
      {"\xC3" "a", "line feeds 0, error \"unexpected character: `\\xc3'\" at 1:1"},
      {"\xC0\x80", "line feeds 0, error \"unexpected character: `\\xc0\\x80'\" at 1:1"},
      {"\n\xF4\x90\x80\x80", "line feeds 1, error \"unexpected character: `\\xf4\\x90\\x80\\x80'\" at 2:1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.text));
    EXPECT_EQ(shown(reference(row.text)), row.expected);
    EXPECT_EQ(shown(run(yaml::detail::check_characters, row.text)), row.expected);
  }
}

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
