// The YAML writer against our reader: every written mapping must read back
// to the same mapping, kinds included, and texts are quoted only where a
// plain scalar would not read back as the same text.

#include "yaml/writer.h"

#include <gtest/gtest.h>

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

std::string write(const JsonObject& o) {
  auto r = yaml::write_yaml_mapping(o);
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
    {"1__0", "1__0"},
    {"_1", "_1"},
    {"1_", "1_"},
    {"0x_1F", "0x_1F"},
    {"0o8", "0o8"},
    {"1e", "1e"},
    {".", "."},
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
    {"\xEF\xBB\xBF" "bom", "\"\\uFEFFbom\""},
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
  const char* pieces[] = {" ", "-", "?", ":", ",", "[", "]", "{", "}", "#", "&", "*", "!", "|", ">", "'",
                          "\"", "%", "@", "`", "\t", "\n", "\r", "a", "0", "1", ".", "e", "x", "_", "+", "~",
                          "\\", "\xC2\x85", "\xC2\xA0", "\xE2\x80\xA8", "\xEF\xBB\xBF", "n", "y", "<", "---", "..."};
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
    {1e16, "1e16"},
    {1.5e-7, "1.5e-7"},
    {18446744073709551616.0, "1.8446744073709552e19"},
    {5e-324, "5e-324"},
    {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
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
    auto r = yaml::write_yaml_mapping(row.mapping);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), row.message);
  }
}

}  // namespace
