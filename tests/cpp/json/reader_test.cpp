// read_json_value: the trees it builds (number kinds, strings, duplicate
// keys) and the exact failure text, position included, of each problem.

#include "json/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "json/writer.h"

namespace {

using json::JsonKind;
using json::JsonValue;

// Writes the compact form, so every "ok:" text below is in the writer's layout: object keys come
// out sorted, as the row with keys "b", "a" and "" shows, and integral doubles carry ".0".
std::string dump(const JsonValue& v) {
  std::string out;
  json::write_json(out, v);
  return out;
}

// The failure text, or "ok: " and the compact dump of the tree.
std::string outcome(std::string_view input) {
  // r holds either the tree or an error, and json_error_text appends the position, so a success
  // and a failure can share one expected column of plain strings.
  auto r = json::read_json_value(input);
  if (!r) return json::json_error_text(r.error());
  return "ok: " + dump(*r);
}

// One input and the whole text outcome gives for it, so a shifted column shows up as a mismatch.
struct Row {
  std::string input;
  std::string expected;
};

TEST(JsonReader, Values) {
  const Row rows[] = {
      {"null", "ok: null"},
      {" \t\r\n true \n", "ok: true"},
      {"[false,{}]", "ok: [false,{}]"},
      {"{\"b\":1,\"a\":[],\"\":\"\"}", "ok: {\"\":\"\",\"a\":[],\"b\":1}"},
      // A key given twice keeps its last value.
      {"{\"b\":1,\"a\":2,\"b\":3}", "ok: {\"a\":2,\"b\":3}"},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "ok: \"\\\"\\\\/\\b\\f\\n\\r\\t\""},
      {"\"\\u00e9\\uD83D\\uDE00\\u0000\"", "ok: \"\xC3\xA9\xF0\x9F\x98\x80\\u0000\""},
      {"\"\xE6\x97\xA5\xD1\x88\xF0\x9F\x98\x80\x7F\"", "ok: \"\xE6\x97\xA5\xD1\x88\xF0\x9F\x98\x80\x7F\""},
      {"[0,-1,1.5,-0.25,1E2,1e-2,2.5e+3]", "ok: [0,-1,1.5,-0.25,100.0,0.01,2500.0]"},
      {"1e-400", "ok: 0.0"},
      {"-1e-400", "ok: -0.0"},
      {"0e99999999999", "ok: 0.0"},
      {"1e-99999999999", "ok: 0.0"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(outcome(row.input), row.expected);
  }
}

// Integers without a sign are unsigned up to 2^64-1, and integers with a minus are signed down to
// -2^63. One past either end (18446744073709551616 or -9223372036854775809) is read as a double
// instead of failing. The writer shows it in exponent form because its leading digit sits above
// 10^15.
TEST(JsonReader, NumberKinds) {
  struct KindRow {
    const char* input;
    JsonKind kind;
    const char* dumped;
  };
  const KindRow rows[] = {
      {"0", JsonKind::unsigned_integer, "0"},
      {"18446744073709551615", JsonKind::unsigned_integer, "18446744073709551615"},
      {"18446744073709551616", JsonKind::floating, "1.8446744073709552e19"},
      {"-1", JsonKind::signed_integer, "-1"},
      {"-9223372036854775808", JsonKind::signed_integer, "-9223372036854775808"},
      {"-9223372036854775809", JsonKind::floating, "-9.223372036854776e18"},
      // Minus zero is no negative integer: it stays a floating zero with its sign.
      {"-0", JsonKind::floating, "-0.0"},
      {"1.0", JsonKind::floating, "1.0"},
      {"1e0", JsonKind::floating, "1.0"},
      {"123456789012345678901234567890", JsonKind::floating, "1.2345678901234568e29"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    auto r = json::read_json_value(row.input);
    // ASSERT_TRUE leaves the whole test on failure, so *r below is only reached with a value
    // present, and later rows then go unchecked.
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->kind(), row.kind);
    EXPECT_EQ(dump(*r), row.dumped);
  }
}

// Decimal to double is correctly rounded, also where a naive
// multiply-by-powers-of-ten goes wrong.
TEST(JsonReader, DoublesAreCorrectlyRounded) {
  struct DoubleRow {
    const char* input;
    double value;
  };
  // 9007199254740993 is 2^53+1, halfway between the neighbouring doubles 2^53 and 2^53+2. The tie
  // goes to the even one, 2^53, while any further nonzero digit must round up. Other rows sit near
  // the normal/subnormal boundary, at the smallest subnormal and at the largest double. The last
  // row's long fraction and e78 must be combined before rounding to give exactly 1.0.
  const DoubleRow rows[] = {
      {"0.1", 0.1},
      {"9007199254740993.0", 9007199254740992.0},        // a tie, to even
      {"9007199254740993.0000001", 9007199254740994.0},  // just past the tie
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000001e78", 1.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    auto r = json::read_json_value(row.input);
    ASSERT_TRUE(r.has_value());
    // EXPECT_EQ compares the doubles exactly, with no tolerance, so a result one unit in the last
    // place off fails.
    EXPECT_EQ(r->as_floating(), row.value);
  }
}

TEST(JsonReader, SyntaxFailures) {
  const Row rows[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"x", "expected value at line 1 column 1"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"[]]", "trailing characters at line 1 column 3"},
      // Literals.
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulL", "expected ident at line 1 column 4"},
      {"[tru]", "expected ident at line 1 column 5"},
      {"True", "expected value at line 1 column 1"},
      // Arrays.
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"[,1]", "expected value at line 1 column 2"},
      {"[1}", "expected `,` or `]` at line 1 column 3"},
      // Objects.
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\":1]", "expected `,` or `}` at line 1 column 7"},
      // Positions on later lines count the bytes after the last line feed.
      {"[\n  1,\n  x]", "expected value at line 3 column 3"},
      {"{\n\"a\": 1,\n}\n", "trailing comma at line 3 column 1"},
      {"[1]\n\n  ", "ok: [1]"},
      {"[1]\r\n x", "trailing characters at line 2 column 2"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(outcome(row.input), row.expected);
  }
}

TEST(JsonReader, NumberFailures) {
  // A broken number is reported at the byte that breaks it: "01" on the second digit, "1.e5" on
  // the e, "[1.]" on the bracket. Input that simply ends inside a number is an EOF instead. A
  // value past the double range is reported at the number's last byte, e.g. column 9 for
  // "[-1.5e309]". 1.7976931348623159e308 rounds past the largest double, which
  // 1.7976931348623157e308 still reaches. The x in "1x" is trailing at the top level but a missing
  // separator inside an array.
  const Row rows[] = {
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
      {"01", "invalid number at line 1 column 2"},
      {"-01", "invalid number at line 1 column 3"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"[1e+]", "invalid number at line 1 column 5"},
      {"1x", "trailing characters at line 1 column 2"},
      {"[1x]", "expected `,` or `]` at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"[-1.5e309]", "number out of range at line 1 column 9"},
      {"1.7976931348623159e308", "number out of range at line 1 column 22"},
      {std::string(400, '9'), "number out of range at line 1 column 400"},
      // An exponent past 32 bits fails on the digit that takes it there.
      {"[1e99999999999999]", "number out of range at line 1 column 13"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(outcome(row.input), row.expected);
  }
}

TEST(JsonReader, StringFailures) {
  const Row rows[] = {
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"abc\\", "EOF while parsing a string at line 1 column 5"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\U0041\"", "invalid escape at line 1 column 3"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"\"\\u12G4\"", "invalid escape at line 1 column 7"},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {"\"\\uD800", "EOF while parsing a string at line 1 column 7"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"\\uD800\\uD800\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"[\"a\nb\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {std::string("\"\0\"", 3), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
      // Bytes that are not UTF-8 fail on the first bad byte.
      {"\"ab\xFF\"", "invalid unicode code point at line 1 column 4"},
      {"\"\xC3\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},          // overlong '/'
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},      // a surrogate
      {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},  // past U+10FFFF
      {"\"\xE6\x97\"", "invalid unicode code point at line 1 column 2"},          // cut short
      {"\x80", "expected value at line 1 column 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(outcome(row.input), row.expected);
  }
}

TEST(JsonReader, NulBytesOutsideStrings) {
  // A NUL byte outside a string is not taken as the end of the text; it fails at its own column
  // wherever any other unexpected byte would.
  EXPECT_EQ(outcome(std::string("\0", 1)), "expected value at line 1 column 1");
  EXPECT_EQ(outcome(std::string("[1]\0", 4)), "trailing characters at line 1 column 4");
  EXPECT_EQ(outcome(std::string("[1,\0]", 5)), "expected value at line 1 column 4");
  EXPECT_EQ(outcome(std::string("nu\0l", 4)), "expected ident at line 1 column 3");
}

// 127 nested containers read; the 128th fails on its own bracket, whatever
// mix of arrays and objects leads there.
TEST(JsonReader, NestingLimit) {
  // The same number of brackets opens and closes, so the depth reached is exactly levels.
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_TRUE(json::read_json_value(nested(127)).has_value());
  // The failure lands on the byte that would open the 128th container, column 128.
  EXPECT_EQ(outcome(nested(128)), "recursion limit exceeded at line 1 column 128");

  std::string mixed;
  // Each piece is 6 bytes and opens two containers, so the 128th container is the '[' closing
  // piece 64, at byte 64*6 = 384.
  for (int k = 0; k < 64; ++k) mixed += "{\"a\":[";
  EXPECT_EQ(outcome(mixed), "recursion limit exceeded at line 1 column 384");

  // Siblings do not add up: only the open containers count.
  std::string wide = std::string("[") + nested(126) + "," + nested(126) + "]";
  // The deepest point is the outer bracket plus one branch of 126, that is 127; the two branches
  // together would pass the limit if they were counted.
  EXPECT_TRUE(json::read_json_value(wide).has_value());
}

TEST(JsonReader, DeepInputFailsFast) {
  const std::string deep(100000, '[');
  // The time bound below covers all three inputs together.
  const std::clock_t start = std::clock();
  EXPECT_EQ(outcome(deep), "recursion limit exceeded at line 1 column 128");
  // Every '{' after the first stands where a key should be, so the failure comes at column 2
  // before depth matters.
  EXPECT_EQ(outcome(std::string(100000, '{')), "key must be a string at line 1 column 2");
  std::string objects;
  // Each piece is 4 bytes and opens one object, so the 128th '{' is at byte 127*4+1 = 509.
  for (int k = 0; k < 50000; ++k) objects += "{\"\":";
  EXPECT_EQ(outcome(objects), "recursion limit exceeded at line 1 column 509");
  // Generous, and in CPU time, which a busy machine does not stretch: the
  // point is that nothing walks the input once per level.
  EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 2.0);
}

TEST(JsonReader, LongStringsAcrossBlockBoundaries) {
  // Escapes and multi-byte characters at every offset of a 16-byte block.
  for (std::size_t pad = 0; pad < 40; ++pad) {
    // Over pads 0 to 39, the escape and the two-byte character shift through every offset of a
    // 16-byte block.
    std::string body = std::string(pad, 'a') + "\\n\xC3\xA9" + std::string(pad, 'b');
    auto r = json::read_json_value(std::string("\"") + body + "\"");
    ASSERT_TRUE(r.has_value()) << pad;
    EXPECT_EQ(r->as_string(), std::string(pad, 'a') + "\n\xC3\xA9" + std::string(pad, 'b'));
    // The opening quote is column 1 and the pad bytes follow it, so the 0x1F byte is at column
    // pad+2.
    EXPECT_EQ(
        outcome(std::string("\"") + std::string(pad, 'a') + "\x1F\""),
        "control character (\\u0000-\\u001F) found while parsing a string at line 1 column " + std::to_string(pad + 2));
  }
}

TEST(JsonReader, ErrorTextWithoutPosition) {
  EXPECT_EQ(json::json_error_text({"boom", 0, 0}), "boom");
  EXPECT_EQ(json::json_error_text({"boom", 2, 0}), "boom at line 2 column 0");
}

}  // namespace
