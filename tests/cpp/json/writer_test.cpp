// The JSON writers: escapes, the layout of doubles, compact and indented
// trees.

#include "json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "json/reader.h"

namespace {

using json::JsonArray;
using json::JsonObject;
using json::JsonValue;

std::string escaped_json(std::string_view s) {
  std::string out;
  json::write_json_string(out, s);
  return out;
}

std::string number(double d) {
  std::string out;
  json::write_json_double(out, d);
  return out;
}

TEST(JsonWriter, StringEscapes) {
  struct Row {
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      {"", "\"\""},
      {"plain / text", "\"plain / text\""},
      {"\"\\", "\"\\\"\\\\\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x0b\x1b", "\"\\u000b\\u001b\""},
      // DEL and everything from U+0080 up stay as they are.
      {"\x7f\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80", "\"\x7f\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(escaped_json(row.input), row.expected);
    EXPECT_EQ(json::json_string_size(row.input), row.expected.size());
  }
  // Escapes at every offset of a 16-byte block.
  for (std::size_t pad = 0; pad < 40; ++pad) {
    const std::string x(pad, 'x'), y(pad, 'y');
    std::string want = "\"";
    want.append(x).append("\\n").append(y).append("\\u0001\"");
    EXPECT_EQ(escaped_json(x + "\n" + y + "\x01"), want) << pad;
    EXPECT_EQ(json::json_string_size(x + "\n" + y + "\x01"), want.size()) << pad;
  }
}

TEST(JsonWriter, Doubles) {
  struct Row {
    double value;
    const char* expected;
  };
  const Row rows[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {-1.5, "-1.5"},
      {0.1, "0.1"},
      {2500.0, "2500.0"},
      {123456789.125, "123456789.125"},
      {1e15, "1000000000000000.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1.2345678901234568e20, "1.2345678901234568e20"},
      {1e21, "1e21"},
      {0.00001, "0.00001"},
      {0.000012345, "0.000012345"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e-7, "1e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {-2.5e-300, "-2.5e-300"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(number(row.value), row.expected);
  }
}

// Every double written reads back as the same double.
TEST(JsonWriter, DoublesReadBack) {
  std::uint64_t bits = 0x9E3779B97F4A7C15ULL;
  for (int k = 0; k < 20000; ++k) {
    bits ^= bits << 13;
    bits ^= bits >> 7;
    bits ^= bits << 17;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    auto r = json::read_json_value(number(d));
    ASSERT_TRUE(r.has_value()) << number(d);
    ASSERT_EQ(r->as_double(), d) << number(d);
  }
}

JsonValue sample() {
  JsonObject inner{{"b", JsonValue(nullptr)}};
  JsonObject top{
      {"z", JsonValue(JsonArray{})},
      {"a", JsonValue(JsonArray{JsonValue(std::uint64_t{1}), JsonValue(std::int64_t{-2}), JsonValue(inner)})},
      {"m", JsonValue(JsonObject{})},
      {"s", JsonValue("x\ty")},
      {"t", JsonValue(true)},
      {"f", JsonValue(0.5)},
  };
  return JsonValue(std::move(top));
}

TEST(JsonWriter, Compact) {
  std::string out = "prefix:";
  json::write_json(out, sample());
  EXPECT_EQ(out, "prefix:{\"a\":[1,-2,{\"b\":null}],\"f\":0.5,\"m\":{},\"s\":\"x\\ty\",\"t\":true,\"z\":[]}");
}

TEST(JsonWriter, Indented) {
  std::string out;
  json::write_json_indented(out, sample());
  EXPECT_EQ(out,
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    -2,\n"
            "    {\n"
            "      \"b\": null\n"
            "    }\n"
            "  ],\n"
            "  \"f\": 0.5,\n"
            "  \"m\": {},\n"
            "  \"s\": \"x\\ty\",\n"
            "  \"t\": true,\n"
            "  \"z\": []\n"
            "}");
  std::string scalar;
  json::write_json_indented(scalar, JsonValue("a"));
  EXPECT_EQ(scalar, "\"a\"");
}

}  // namespace
