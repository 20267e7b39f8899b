// The JSON writers: escapes, the layout of doubles, compact and indented
// trees, and every kind of write at the edges of the output's storage.

#include "json/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// ---- Writes at the edges of the output's storage -----------------------
//
// The writers put bytes straight into the string's storage, asking for room
// ahead of each piece; the string grows when the room is short. Each value
// below is written into strings that already hold a few bytes and have a
// few bytes of room to spare, exactly, so that every piece lands before, at
// and past the end of the storage. (The sanitizer build also checks that no
// piece passes the room it asked for.)

// A string of `used` bytes whose storage holds `capacity` bytes (at least
// the short-string size).
std::string with_capacity(std::size_t used, std::size_t capacity) {
  std::string s(capacity, '.');
  s.resize(used);
  return s;
}

// write(out) appends expected, whatever out already holds and has room for:
// up to 48 bytes to spare, more than any one piece of these values asks for
// (a plain key of 33 bytes, quoted, with the byte before it and the ':').
template <class Write>
void expect_written_at_every_edge(const Write& write, const std::string& expected) {
  for (std::size_t used = 0; used <= 33; ++used) {
    for (std::size_t spare = 0; spare <= std::min<std::size_t>(expected.size() + 2, 48); ++spare) {
      std::string out = with_capacity(used, used + spare);
      write(out);
      ASSERT_EQ(out, std::string(used, '.') + expected) << "used " << used << " spare " << spare;
    }
  }
}

// Quoting as RFC 8259 lays it out, byte by byte.
std::string reference_quoted(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", c);
          out += u;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Strings and keys with every byte that needs an escape, alone, after plain
// runs that end around the 16-byte blocks of the search, and all together.
std::vector<std::string> strings_to_escape() {
  std::string every;
  for (int c = 0; c < 0x20; ++c) every += static_cast<char>(c);
  every += "\"\\";
  std::vector<std::string> out;
  for (std::size_t n = 0; n <= 33; ++n) out.emplace_back(n, 'a');
  for (const char c : every) {
    out.emplace_back(1, c);
    for (std::size_t run : {7, 15, 16, 31}) out.push_back(std::string(run, 'x') + c + "yz");
  }
  out.push_back(every);
  std::string spread;
  for (const char c : every) spread.append("plain\x7f\xC3\xA9").push_back(c);
  out.push_back(spread);
  return out;
}

TEST(JsonWriterEdges, StringsAndKeysNeedingEscapes) {
  for (const std::string& s : strings_to_escape()) {
    SCOPED_TRACE(reference_quoted(s));
    const std::string quoted = reference_quoted(s);
    ASSERT_EQ(json::json_string_size(s), quoted.size());
    expect_written_at_every_edge([&](std::string& out) { json::write_json_string(out, s); }, quoted);
    const std::string_view pieces[] = {std::string_view(s).substr(0, s.size() / 2),
                                       std::string_view(s).substr(s.size() / 2)};
    expect_written_at_every_edge([&](std::string& out) { json::write_json_string(out, pieces); }, quoted);
    const JsonValue text(s);
    expect_written_at_every_edge([&](std::string& out) { json::write_json(out, text); }, quoted);

    // As a key: the only one, after another, and indented.
    const JsonValue alone(JsonObject{{s, JsonValue(std::uint64_t{1})}});
    expect_written_at_every_edge([&](std::string& out) { json::write_json(out, alone); }, "{" + quoted + ":1}");
    expect_written_at_every_edge([&](std::string& out) { json::write_json_indented(out, alone); },
                                 "{\n  " + quoted + ": 1\n}");
    if (!s.empty()) {
      const JsonValue second(JsonObject{{"", JsonValue(std::uint64_t{0})}, {s, JsonValue(std::uint64_t{1})}});
      expect_written_at_every_edge([&](std::string& out) { json::write_json(out, second); },
                                   "{\"\":0," + quoted + ":1}");
    }

    auto back = json::read_json_value("{" + quoted + ":" + quoted + "}");
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, JsonValue(JsonObject{{s, text}}));
  }
}

TEST(JsonWriterEdges, IntegersAtTheirLimits) {
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMaxUnsigned = std::numeric_limits<std::uint64_t>::max();
  const std::int64_t signed_values[] = {kMin, kMin + 1, -10, -9, -1, 0, 1, 9, 10, kMax - 1, kMax};
  const std::uint64_t unsigned_values[] = {0, 1, 9, 10, std::uint64_t{kMax}, std::uint64_t{kMax} + 1,
                                           kMaxUnsigned - 1, kMaxUnsigned};
  JsonArray all;
  std::string all_text = "[";
  const auto check = [&](JsonValue value, const std::string& expected, const JsonValue& read_as) {
    SCOPED_TRACE(expected);
    expect_written_at_every_edge([&](std::string& out) { json::write_json(out, value); }, expected);
    auto back = json::read_json_value(expected);
    ASSERT_TRUE(back.has_value()) << back.error().message;
    EXPECT_EQ(*back, read_as);
    all_text += (all.empty() ? "" : ",") + expected;
    all.push_back(std::move(value));
  };
  for (const std::int64_t v : signed_values) {
    std::string direct = "x";
    json::write_json_signed(direct, v);
    EXPECT_EQ(direct, "x" + std::to_string(v));
    // The reader gives a number without a sign its unsigned kind.
    check(JsonValue(v), std::to_string(v), v < 0 ? JsonValue(v) : JsonValue(static_cast<std::uint64_t>(v)));
  }
  for (const std::uint64_t v : unsigned_values) {
    std::string direct = "x";
    json::write_json_unsigned(direct, v);
    EXPECT_EQ(direct, "x" + std::to_string(v));
    check(JsonValue(v), std::to_string(v), JsonValue(v));
  }
  const JsonValue array(std::move(all));
  expect_written_at_every_edge([&](std::string& out) { json::write_json(out, array); }, all_text + "]");
}

// The shortest form that reads back, from std::to_chars: plain (fixed) for a
// leading digit from 10^-5 to 10^15, with ".0" on an integral value, and
// otherwise scientific with the exponent's '+' and leading zeros dropped.
std::string reference_double(double d) {
  if (!std::isfinite(d)) return "null";
  if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";
  char buf[400];
  std::string scientific(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific).ptr);
  const std::size_t e = scientific.find('e');
  const int exponent = std::stoi(scientific.substr(e + 1));
  if (-5 <= exponent && exponent <= 15) {
    std::string fixed(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed).ptr);
    return fixed.find('.') == std::string::npos ? fixed + ".0" : fixed;
  }
  return scientific.substr(0, e + 1) + std::to_string(exponent);
}

TEST(JsonWriterEdges, RandomDoubles) {
  std::mt19937_64 rng(20240611);
  std::vector<double> values;
  for (int k = 0; k < 4000; ++k) {
    // Any bit pattern; a fraction scaled into and around the plain range;
    // a short decimal.
    const std::uint64_t bits = rng();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);
    const int scale = static_cast<int>(rng() % 100) - 35;
    values.push_back(std::ldexp(static_cast<double>(rng() >> 11) * 0x1p-53, scale) * (rng() % 2 ? 1 : -1));
    values.push_back(static_cast<double>(rng() % 1000000) / std::pow(10.0, static_cast<double>(rng() % 24)));
  }
  JsonArray batch;
  std::string batch_text;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const double d = values[k];
    const std::string expected = reference_double(d);
    SCOPED_TRACE(expected);
    ASSERT_EQ(number(d), expected);
    // One write at one edge of the storage each, in turn.
    const std::size_t used = k % 19, spare = k % 37;
    std::string out = with_capacity(used, used + spare);
    json::write_json(out, JsonValue(d));
    ASSERT_EQ(out, std::string(used, '.') + expected) << "used " << used << " spare " << spare;
    if (std::isfinite(d)) {
      auto back = json::read_json_value(expected);
      ASSERT_TRUE(back.has_value()) << back.error().message;
      ASSERT_EQ(back->as_double(), d);
      ASSERT_EQ(std::signbit(back->as_double()), std::signbit(d));
    }
    // The first ones, fifty to an array, at every edge.
    if (k >= 1000) continue;
    batch_text += (batch.empty() ? "[" : ",") + expected;
    batch.emplace_back(d);
    if (batch.size() == 50) {
      const JsonValue array(std::move(batch));
      expect_written_at_every_edge([&](std::string& o) { json::write_json(o, array); }, batch_text + "]");
      batch.clear();
      batch_text.clear();
    }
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
