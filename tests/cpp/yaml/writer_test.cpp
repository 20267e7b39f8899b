// The YAML writer against our reader: every written mapping must read back
// to the same mapping, kinds included, and texts are quoted only where a
// plain scalar would not read back as the same text.

#include "yaml/writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "json/writer.h"
#include "yaml/reader.h"

namespace {

using json::JsonArray;
using json::JsonObject;
using json::JsonValue;
using namespace std::string_view_literals;

std::string dump(const JsonValue& v) {
  std::string out;
  json::write_json(out, v);
  return out;
}

constexpr std::size_t kNoByteLimit = std::numeric_limits<std::size_t>::max();

std::string write(const JsonObject& o) {
  auto r = yaml::write_yaml_mapping(o, yaml::default_yaml_options(), kNoByteLimit);
  EXPECT_TRUE(r.has_value()) << r.error();
  return r ? *r : std::string();
}

// Writes the mapping, reads the text back and compares, kinds included.
void expect_round_trip(const JsonObject& o) {
  std::string text = write(o);
  SCOPED_TRACE(text);
  auto back = yaml::read_yaml_mapping(text, yaml::default_yaml_options());
  ASSERT_TRUE(back.has_value()) << yaml::yaml_error_text(back.error(), text);
  EXPECT_EQ(*back, JsonValue(o)) << dump(*back);
}

// ---------------------------------------------------------------------------
// Texts: each row is a text and the scalar the writer gives it after "v: ".

struct TextRow {
  std::string_view text;
  const char* written;
};

const TextRow kTexts[] = {
    // Plain where the reader gives the same text back.
    {"plain", "plain"},
    {"hello world", "hello world"},
    {"it's", "it's"},
    {"a:b", "a:b"},
    {"a#b", "a#b"},
    {"a...", "a..."},
    {"a - b", "a - b"},
    {"x, [y] {z}", "x, [y] {z}"},
    {"\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
    {"\xC2\xA0nbsp\xC2\xA0", "\xC2\xA0nbsp\xC2\xA0"},
    {"inf", "inf"},
    {"nan", "nan"},
    {"infinity", "infinity"},
    {"_1", "_1"},
    {"0o8", "0o8"},
    {"0x", "0x"},
    {"1e", "1e"},
    {"1e+", "1e+"},
    {"._e5", "._e5"},
    {".5e+3_", ".5e+3_"},
    {".", "."},
    {"1.2.3", "1.2.3"},
    {"1:60", "1:60"},
    {"0:20", "0:20"},
    {"2001-12-1", "2001-12-1"},
    {"2001-12-14t", "2001-12-14t"},
    {"2001-12-14 21:59", "2001-12-14 21:59"},
    {"2001-12-14T21:59:43Zulu", "2001-12-14T21:59:43Zulu"},
    {"==", "=="},
    {"yess", "yess"},
    {"nulls", "nulls"},
    // Nulls and booleans in every spelling the reader takes.
    {"", "''"},
    {"~", "'~'"},
    {"null", "'null'"},
    {"Null", "'Null'"},
    {"nUlL", "'nUlL'"},
    {"y", "'y'"},
    {"N", "'N'"},
    {"yes", "'yes'"},
    {"No", "'No'"},
    {"ON", "'ON'"},
    {"off", "'off'"},
    {"TrUe", "'TrUe'"},
    {"false", "'false'"},
    // Anything the reader takes for a number, finite or not.
    {"42", "'42'"},
    {"-42", "'-42'"},
    {"+42", "'+42'"},
    {"0", "'0'"},
    {"0x1F", "'0x1F'"},
    {"0o17", "'0o17'"},
    {"0B101", "'0B101'"},
    {"1_000", "'1_000'"},
    {"007", "'007'"},
    {".5", "'.5'"},
    {"1.", "'1.'"},
    {"1e3", "'1e3'"},
    {"-2.5E-2", "'-2.5E-2'"},
    {"18446744073709551616", "'18446744073709551616'"},
    {".inf", "'.inf'"},
    {"-.Inf", "'-.Inf'"},
    {".NaN", "'.NaN'"},
    {"1e999", "'1e999'"},
    // Texts to us that YAML 1.1 readers (sexagesimal numbers, underscores
    // anywhere, timestamps, the value key) or YAML 1.2 core readers resolve
    // to another kind, or refuse.
    {"1__0", "'1__0'"},
    {"1_", "'1_'"},
    {"+_", "'+_'"},
    {"0x_1F", "'0x_1F'"},
    {"0b_", "'0b_'"},
    {"0o_7", "'0o_7'"},
    {"-0o7_", "'-0o7_'"},
    {"1:20", "'1:20'"},
    {"-1:20:5", "'-1:20:5'"},
    {"190:20:30.15", "'190:20:30.15'"},
    {"0:20.", "'0:20.'"},
    {"1_000.5", "'1_000.5'"},
    {"1._5e+3", "'1._5e+3'"},
    {"1_0e5", "'1_0e5'"},
    {"._", "'._'"},
    {"-.5_", "'-.5_'"},
    {"2001-12-14", "'2001-12-14'"},
    {"2024-02-30", "'2024-02-30'"},
    {"2001-12-14t21:59:43.10-05:00", "'2001-12-14t21:59:43.10-05:00'"},
    {"2001-12-14 21:59:43.10 -5", "'2001-12-14 21:59:43.10 -5'"},
    {"2001-1-4  1:59:43 Z", "'2001-1-4  1:59:43 Z'"},
    {"2002-12-14T00:00:00.", "'2002-12-14T00:00:00.'"},
    {"=", "'='"},
    // Blanks at either end.
    {" lead", "' lead'"},
    {"trail ", "'trail '"},
    {" ", "' '"},
    // Leading indicators.
    {"-a", "'-a'"},
    {"- a", "'- a'"},
    {"?a", "'?a'"},
    {":a", "':a'"},
    {",a", "',a'"},
    {"[a", "'[a'"},
    {"]a", "']a'"},
    {"{a", "'{a'"},
    {"}a", "'}a'"},
    {"#a", "'#a'"},
    {"&a", "'&a'"},
    {"*a", "'*a'"},
    {"!a", "'!a'"},
    {"|a", "'|a'"},
    {">a", "'>a'"},
    {"'a", "'''a'"},
    {"\"a", "'\"a'"},
    {"%a", "'%a'"},
    {"@a", "'@a'"},
    {"`a", "'`a'"},
    {"---", "'---'"},
    {"...", "'...'"},
    // A merge key to us, and a merge value to YAML's merge type.
    {"<<", "'<<'"},
    {"... x", "'... x'"},
    // A value indicator or a comment inside, a colon at the end.
    {"a: b", "'a: b'"},
    {"a:", "'a:'"},
    {"a #b", "'a #b'"},
    {"don't: stop", "'don''t: stop'"},
    // Characters that need escapes.
    {"line\nbreak", "\"line\\nbreak\""},
    {"trailing\n", "\"trailing\\n\""},
    {"tab\there", "\"tab\\there\""},
    {"\r\n", "\"\\r\\n\""},
    {"nul\0x"sv, "\"nul\\0x\""},
    {"\x01\x1b\x7f", "\"\\x01\\e\\x7F\""},
    {"next\xC2\x85line", "\"next\\x85line\""},
    {"\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\""},
    {"\xEF\xBB\xBF"
     "bom",
     "\"\\uFEFFbom\""},
    {"say \"hi\"\\\n", "\"say \\\"hi\\\"\\\\\\n\""},
    {" \t", "\" \\t\""},
};

TEST(YamlWriterTexts, QuotedOnlyWhereNeeded) {
  for (const auto& row : kTexts) {
    std::string text(row.text);
    SCOPED_TRACE(text);
    EXPECT_EQ(write(JsonObject{{"v", text}}), std::string("v: ") + row.written + "\n");
  }
}

TEST(YamlWriterTexts, ReadBackAsValuesKeysAndItems) {
  for (const auto& row : kTexts) {
    std::string text(row.text);
    SCOPED_TRACE(text);
    expect_round_trip(JsonObject{{"v", text}});
    expect_round_trip(JsonObject{{text, "v"}});
    expect_round_trip(JsonObject{{"s", JsonArray{text, JsonObject{{text, text}}}}});
  }
}

// Short texts drawn from the characters that decide the quoting, in every
// combination a fixed seed reaches.
TEST(YamlWriterTexts, MixedAwkwardTextsReadBack) {
  const char* pieces[] = {" ",
                          "-",
                          "?",
                          ":",
                          ",",
                          "[",
                          "]",
                          "{",
                          "}",
                          "#",
                          "&",
                          "*",
                          "!",
                          "|",
                          ">",
                          "'",
                          "\"",
                          "%",
                          "@",
                          "`",
                          "\t",
                          "\n",
                          "\r",
                          "a",
                          "0",
                          "1",
                          ".",
                          "e",
                          "x",
                          "_",
                          "+",
                          "~",
                          "\\",
                          "\xC2\x85",
                          "\xC2\xA0",
                          "\xE2\x80\xA8",
                          "\xEF\xBB\xBF",
                          "n",
                          "y",
                          "<",
                          "---",
                          "..."};
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (unsigned k = rng() % 7; k > 0; --k) text += pieces[rng() % std::size(pieces)];
    SCOPED_TRACE(text);
    expect_round_trip(JsonObject{{"v", text}, {text, "k"}, {"s", JsonArray{text, JsonObject{{text, text}}}}});
    if (testing::Test::HasFailure()) break;
  }
}

// A plain "<<" key would be merged into its mapping instead of kept.
TEST(YamlWriterTexts, MergeKeyIsKept) {
  EXPECT_EQ(write(JsonObject{{"<<", JsonObject{{"a", "b"}}}}), "'<<':\n  a: b\n");
  expect_round_trip(JsonObject{{"<<", JsonObject{{"a", "b"}}}, {"m", JsonObject{{"<<", "x"}}}});
}

// Keys that look like other values are quoted like values, so that readers
// which type their keys read the same text too.
TEST(YamlWriterTexts, KeysQuotedLikeValues) {
  EXPECT_EQ(write(JsonObject{{"1", "a"}, {"name", "b"}, {"true", "c"}}), "'1': a\nname: b\n'true': c\n");
}

// ---------------------------------------------------------------------------
// Other scalars: written in the reader's forms so that the kind survives.

struct ScalarRow {
  JsonValue value;
  const char* written;
};

const ScalarRow kScalars[] = {
    {nullptr, "null"},
    {true, "true"},
    {false, "false"},
    {std::uint64_t{0}, "0"},
    {std::uint64_t{42}, "42"},
    {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
    {std::int64_t{-1}, "-1"},
    {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    {std::int64_t{0}, "-0"},
    {1.0, "1.0"},
    {-7.0, "-7.0"},
    {0.1, "0.1"},
    {1.5e-5, "0.000015"},
    {1e15, "1000000000000000.0"},
    // The exponent form carries a point and a signed exponent, as YAML 1.1
    // readers need to see a number.
    {1e16, "1.0e+16"},
    {-1e16, "-1.0e+16"},
    {1.5e-7, "1.5e-7"},
    {1e-7, "1.0e-7"},
    {18446744073709551616.0, "1.8446744073709552e+19"},
    {5e-324, "5.0e-324"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    {JsonArray{}, "[]"},
    {JsonObject{}, "{}"},
};

TEST(YamlWriterScalars, ReaderFormsKeepTheKind) {
  for (const auto& row : kScalars) {
    SCOPED_TRACE(dump(row.value));
    EXPECT_EQ(write(JsonObject{{"v", row.value}}), std::string("v: ") + row.written + "\n");
    expect_round_trip(JsonObject{{"v", row.value}});
    expect_round_trip(JsonObject{{"s", JsonArray{row.value}}});
  }
}

// Every double, in whatever form it takes, reads back to the same bits.
TEST(YamlWriterScalars, DoublesReadBackExactly) {
  std::mt19937_64 rng(16);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = rng();
    // Small exponents as often as large ones, so both forms are reached.
    if (i % 2) bits = (bits & 0x800FFFFFFFFFFFFFULL) | (static_cast<std::uint64_t>(1023 + (i % 80) - 40) << 52);
    double d = std::bit_cast<double>(bits);
    if (!std::isfinite(d)) continue;
    std::string text = write(JsonObject{{"v", d}});
    SCOPED_TRACE(text);
    auto back = yaml::read_yaml_mapping(text, yaml::default_yaml_options());
    ASSERT_TRUE(back.has_value()) << yaml::yaml_error_text(back.error(), text);
    const JsonValue* v = back->find("v");
    ASSERT_TRUE(v && v->kind() == json::JsonKind::floating);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(v->as_floating()), bits);
  }
}

// ---------------------------------------------------------------------------
// Budgets: the writer refuses a mapping exactly where reading its text under
// the same settings would fail, with the reader's message.

TEST(YamlWriterBudgets, RefusesWhatTheReaderWouldRefuse) {
  const JsonObject o{
      {"a", JsonArray{"x", std::uint64_t{12}, JsonObject{}, JsonArray{}, nullptr, true}},
      {"bb", JsonObject{{"c", -1.5}, {"d", "text"}}},
      {"e", std::int64_t{0}},
  };
  const std::string full = write(o);
  enum class Budget { nodes, scalar_bytes, both };
  for (Budget budget : {Budget::nodes, Budget::scalar_bytes, Budget::both}) {
    for (std::uint64_t limit = 0; limit < 32; ++limit) {
      SCOPED_TRACE(std::to_string(static_cast<int>(budget)) + " limit " + std::to_string(limit));
      yaml::YamlParseOptions options = yaml::default_yaml_options();
      if (budget != Budget::scalar_bytes) options.node_limit = limit;
      if (budget != Budget::nodes) options.scalar_byte_limit = limit;
      auto read = yaml::read_yaml_mapping(full, options);
      auto written = yaml::write_yaml_mapping(o, options, kNoByteLimit);
      if (read) {
        ASSERT_TRUE(written.has_value()) << written.error();
        EXPECT_EQ(*written, full);
      } else {
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), read.error().message);
      }
    }
  }
}

TEST(YamlWriterBudgets, ByteLimitIsTheWholeText) {
  const JsonObject o{{"key", "value"}, {"list", JsonArray{std::string(50, 'x'), "\x01"}}};
  const std::string full = write(o);
  auto at = yaml::write_yaml_mapping(o, yaml::default_yaml_options(), full.size());
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(*at, full);
  for (std::size_t limit : {full.size() - 1, std::size_t{20}, std::size_t{0}}) {
    auto over = yaml::write_yaml_mapping(o, yaml::default_yaml_options(), limit);
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error(), "the YAML text exceeds the limit of " + std::to_string(limit) + " bytes");
  }
}

// ---------------------------------------------------------------------------
// Layout.

TEST(YamlWriterLayout, NestedCollections) {
  JsonObject o{
      {"b", JsonObject{{"x", std::uint64_t{1}}, {"w", JsonObject{{"z", "deep"}}}}},
      {"a", JsonArray{"one", JsonObject{{"k", "v"}, {"l", JsonArray{true}}}, JsonArray{"p", "q"}, JsonArray{}}},
      {"c", JsonObject{}},
  };
  EXPECT_EQ(write(o),
            "a:\n"
            "  - one\n"
            "  - k: v\n"
            "    l:\n"
            "      - true\n"
            "  - - p\n"
            "    - q\n"
            "  - []\n"
            "b:\n"
            "  w:\n"
            "    z: deep\n"
            "  x: 1\n"
            "c: {}\n");
  expect_round_trip(o);
}

TEST(YamlWriterLayout, EmptyMappingIsFlow) {
  EXPECT_EQ(write(JsonObject{}), "{}\n");
  expect_round_trip(JsonObject{});
}

// As deep as the reader takes: 64 nested collections, sequences and
// mappings in turn.
TEST(YamlWriterLayout, DeepNesting) {
  JsonValue v = "leaf";
  for (int depth = 1; depth < 64; ++depth) {
    v = depth % 2 ? JsonValue(JsonArray{std::move(v), "x"}) : JsonValue(JsonObject{{"k", std::move(v)}, {"l", "y"}});
  }
  expect_round_trip(JsonObject{{"top", std::move(v)}});
}

// The reader ends an implicit key after 1024 characters, so longer keys go
// in the explicit form, in mappings and inside sequence items alike.
TEST(YamlWriterLayout, LongKeysAreExplicit) {
  std::string plain(1500, 'k');
  std::string quoted = std::string(1500, 'q') + ": x";
  std::string escaped = std::string(1500, 'e') + "\n";
  std::string written = write(JsonObject{{plain, "v"}});
  EXPECT_EQ(written, "? " + plain + "\n: v\n");
  JsonObject nested{{plain, JsonObject{{quoted, JsonArray{"a"}}}}, {escaped, JsonObject{}}};
  expect_round_trip(nested);
  expect_round_trip(JsonObject{{"s", JsonArray{nested, JsonObject{{plain, std::uint64_t{1}}}}}});
  // Just under the bound the key stays implicit.
  std::string short_key(1000, 'k');
  EXPECT_EQ(write(JsonObject{{short_key, "v"}}), short_key + ": v\n");
  expect_round_trip(JsonObject{{short_key, "v"}});
}

// ---------------------------------------------------------------------------
// Values that have no form our reader reads back.

TEST(YamlWriterFailures, NonFiniteAndNonUtf8) {
  struct Row {
    JsonObject mapping;
    const char* message;
  };
  const Row rows[] = {
      {{{"v", std::numeric_limits<double>::infinity()}}, "a non-finite number cannot be written as YAML"},
      {{{"v", JsonArray{std::numeric_limits<double>::quiet_NaN()}}}, "a non-finite number cannot be written as YAML"},
      {{{"v", "bad \xFF byte"}}, "a text that is not UTF-8 cannot be written as YAML"},
      {{{"\xC3", "v"}}, "a text that is not UTF-8 cannot be written as YAML"},
      {{{"v", "\xED\xA0\x80"}}, "a text that is not UTF-8 cannot be written as YAML"},
  };
  for (const auto& row : rows) {
    auto r = yaml::write_yaml_mapping(row.mapping, yaml::default_yaml_options(), kNoByteLimit);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), row.message);
  }
}

}  // namespace
