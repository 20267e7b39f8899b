// The generated Unicode tables against ICU, the library they were made from:
// every property at every code point, and the lower-case mapping and the
// escaped form on every code point and on random texts that mix scripts,
// sigmas in every context, case-ignorable characters and bytes that are not
// UTF-8.

#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../../../tools/unicode_tables/icu_reference.h"
#include "text/unicode.h"
#include "text/unicode_tables.h"

namespace {

constexpr char32_t kMax = 0x10FFFF;

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

std::string utf8(char32_t c) {
  std::string out;
  text::append_utf8(out, c);
  return out;
}

std::string icu_lower(const std::string& s) {
  std::string out;
  EXPECT_TRUE(icu_reference::to_lower(s, out));
  return out;
}

bool icu_has(char32_t c, UProperty p) { return u_hasBinaryProperty(static_cast<UChar32>(c), p); }

// The escaped form as the character properties of ICU give it.
std::string icu_escaped_form(std::string_view s) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < s.size();) {
    const text::Utf8Char ch = text::decode_utf8(s, pos);
    const char32_t c = ch.code_point;
    if (c == U'"' || c == U'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == U'\t' || c == U'\r' || c == U'\n' || c == U'\0') {
      out += c == U'\t' ? "\\t" : c == U'\r' ? "\\r" : c == U'\n' ? "\\n" : "\\0";
    } else if (!ch.valid) {
      out += "\ufffd";
    } else if (icu_has(c, UCHAR_GRAPHEME_EXTEND) || icu_reference::is_non_printable(static_cast<UChar32>(c))) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
      out += buf;
    } else {
      out.append(s.substr(pos, ch.size));
    }
    pos += ch.size;
  }
  return out + '"';
}

std::string shown(const std::string& s) { return text::escaped_form(s); }

TEST(UnicodeTables, SameUnicodeVersionAsIcu) {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  char name[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, name);
  ASSERT_EQ(text::tables::unicode_version(), name)
      << "the tables come from another Unicode version: regenerate them with tools/unicode_tables/gen.cpp";
}

TEST(UnicodeTables, PropertiesAtEveryCodePoint) {
  struct Ours {
    const char* table;
    bool (*contains)(char32_t);
  };
  const Ours ours[] = {
      {"kNonPrintable", text::tables::is_non_printable},   {"kGraphemeExtend", text::tables::is_grapheme_extend},
      {"kWhiteSpace", text::is_unicode_white_space},       {"kCased", text::tables::is_cased},
      {"kCaseIgnorable", text::tables::is_case_ignorable},
  };
  ASSERT_EQ(std::size(ours), std::size(icu_reference::kProperties));
  for (std::size_t i = 0; i < std::size(ours); ++i) {
    const icu_reference::Property& icu = icu_reference::kProperties[i];
    ASSERT_STREQ(ours[i].table, icu.table);
    int mismatches = 0;
    for (char32_t c = 0; c <= kMax && mismatches < 10; ++c) {
      if (ours[i].contains(c) != icu.contains(static_cast<UChar32>(c))) {
        ADD_FAILURE() << icu.table << " differs at U+" << std::hex << static_cast<unsigned>(c);
        ++mismatches;
      }
    }
  }
}

TEST(UnicodeTables, LowerCaseAndEscapedFormOfEveryCodePoint) {
  int mismatches = 0;
  for (char32_t c = 0; c <= kMax && mismatches < 10; ++c) {
    if (is_surrogate(c)) continue;
    const std::string s = utf8(c);
    if (text::to_lower_full(s) != icu_lower(s) || text::escaped_form(s) != icu_escaped_form(s)) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c) << ": lower " << shown(text::to_lower_full(s))
                    << ", ICU " << shown(icu_lower(s));
      ++mismatches;
    }
  }
}

// Random texts from pieces chosen to meet the final-sigma rule in every
// context; pieces of bad bytes may also join into valid sequences.
class RandomTexts : public ::testing::Test {
 protected:
  RandomTexts() {
    for (const char* p :
         {"A", "z", "Q", "1", " ", "-", ".", "\u03a3", "\u03a3", "\u03a3", "\u03c3", "\u03c2", "\u0391", "\u03b1",
          "\u0130", "I", "\u0049\u0307", "\u212a", "\u1e9e", "\u00df", "\u00c9", "\u0416", "\u0436", "\u10a0",
          "\U00010400", "\U0001e900", "\u65e5", "\U0001F600", "\u0660",
          // Case-ignorable: apostrophes, soft hyphen, middle dot, combining
          // marks, and some that are cased as well.
          "'", "\u2019", "\u00ad", "\u00b7", "\u0301", "\u0307", "\u0345", "\u02b0", "\u1d2c", "\u200d", ":",
          // Bad bytes and fragments of sequences.
          "\xff", "\x80", "\xce", "\xa3", "\xe2\x82", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc0\xaf", "\xf0\x9f",
          "\xcc"}) {
      pieces_.emplace_back(p);
    }
    // Every character that is both cased and case-ignorable.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet both(icu::UnicodeString(u"[[:Cased:]&[:Case_Ignorable:]]"), status);
    EXPECT_TRUE(U_SUCCESS(status));
    for (int32_t i = 0; i < both.size(); ++i) pieces_.push_back(utf8(static_cast<char32_t>(both.charAt(i))));
  }

  std::string random_text(std::mt19937& rng) {
    std::string s;
    const int n = std::uniform_int_distribution<int>(0, 12)(rng);
    for (int i = 0; i < n; ++i) {
      switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
        case 0:  // any code point, above all the planes with case
          s += utf8(std::uniform_int_distribution<char32_t>(0, 0x1FFFF)(rng));
          break;
        case 1:  // any byte
          s += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
          break;
        case 2:  // a run of ASCII, read eight bytes at a time
          for (int k = std::uniform_int_distribution<int>(1, 24)(rng); k > 0; --k) {
            s += static_cast<char>(std::uniform_int_distribution<int>(0, 127)(rng));
          }
          break;
        default: s += pieces_[std::uniform_int_distribution<std::size_t>(0, pieces_.size() - 1)(rng)];
      }
    }
    return s;
  }

  std::vector<std::string> pieces_;
};

TEST_F(RandomTexts, LowerCaseAsIcu) {
  std::mt19937 rng(20240521);
  int mismatches = 0;
  for (int i = 0; i < 300000 && mismatches < 10; ++i) {
    const std::string s = random_text(rng);
    if (text::to_lower_full(s) != icu_lower(s)) {
      ADD_FAILURE() << shown(s) << ": ours " << shown(text::to_lower_full(s)) << ", ICU " << shown(icu_lower(s));
      ++mismatches;
    }
  }
}

TEST_F(RandomTexts, EscapedFormAsIcu) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const std::string s = random_text(rng);
    ASSERT_EQ(text::escaped_form(s), icu_escaped_form(s)) << i;
  }
}

}  // namespace
