// The YAML reader as its callers see it: untyped scalar rules, documents,
// keys, merges, anchors, tags, syntax failures with their positions, and the
// failure text.

#include "yaml/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "json/writer.h"
#include "yaml/composer.h"
#include "yaml/parser.h"
#include "yaml/typed.h"

namespace {

using json::JsonValue;

const yaml::YamlParseOptions kOptions = yaml::default_yaml_options();

std::string dump(const JsonValue& v) {
  std::string out;
  json::write_json(out, v);
  return out;
}

// The value as compact JSON, or "error L:C: message".
std::string outcome(const text::Result<JsonValue, yaml::Error>& r) {
  if (r) return dump(*r);
  std::string out = "error ";
  if (r.error().mark) {
    out += std::to_string(r.error().mark->line) + ":" + std::to_string(r.error().mark->column) + ": ";
  }
  return out + r.error().message;
}

// Reads `text` with read_yaml_value and gives its outcome.
std::string read(std::string_view text) { return outcome(yaml::read_yaml_value(text, kOptions)); }

// ---------------------------------------------------------------------------
// Untyped scalars: each row is the scalar as written after "v: " and the
// value it must give, kind included.

struct ScalarRow {
  const char* scalar;
  JsonValue value;
};

const ScalarRow kScalars[] = {
    // Nulls.
    {"", nullptr},
    {"~", nullptr},
    {"null", nullptr},
    {"NULL", nullptr},
    {"nUlL", nullptr},
    {"'null'", "null"},
    {"\"null\"", "null"},
    {"''", ""},
    {"|", nullptr},
    {"!!null ''", nullptr},
    {"!!str ~", "~"},
    // Booleans.
    {"yes", true},
    {"No", false},
    {"ON", true},
    {"off", false},
    {"Y", true},
    {"n", false},
    {"TrUe", true},
    {"false", false},
    {"'yes'", "yes"},
    {"yess", "yess"},
    // Integers.
    {"42", std::uint64_t{42}},
    {"-42", std::int64_t{-42}},
    {"+42", std::uint64_t{42}},
    {"0", std::uint64_t{0}},
    {"-0", std::int64_t{0}},
    {"0x1F", std::uint64_t{31}},
    {"0X1f", std::uint64_t{31}},
    {"0o17", std::uint64_t{15}},
    {"0b101", std::uint64_t{5}},
    {"0x1_F", std::uint64_t{31}},
    {"1_000", std::uint64_t{1000}},
    {"18446744073709551615", std::uint64_t{18446744073709551615u}},
    {"-9223372036854775808", std::int64_t{INT64_MIN}},
    {"-0x10", std::int64_t{-16}},
    {"1__0", "1__0"},
    {"_1", "_1"},
    {"1_", "1_"},
    {"0x_1F", "0x_1F"},
    {"0x", "0x"},
    {"0o8", "0o8"},
    {"0xFFFFFFFFFFFFFFFFF", "0xFFFFFFFFFFFFFFFFF"},
    // Too large for 64 bits: a floating-point number.
    {"18446744073709551616", 18446744073709551616.0},
    {"-9223372036854775809", -9223372036854775809.0},
    // Floating-point numbers.
    {"007", 7.0},
    {"-007", -7.0},
    {"1.5", 1.5},
    {".5", 0.5},
    {"+.5", 0.5},
    {"1.", 1.0},
    {"1e3", 1000.0},
    {"-2.5E-2", -0.025},
    {"1e-400", 0.0},
    {"1_0.5", "1_0.5"},
    {".", "."},
    {"1e", "1e"},
    // Words that are not numbers.
    {"inf", "inf"},
    {"nan", "nan"},
    {"infinity", "infinity"},
    // Only a number led by a digit overflows into an infinity.
    {".5e999", ".5e999"},
    {"-.5e999", "-.5e999"},
    // Quoted and block scalars stay text.
    {"'42'", "42"},
    {"\"1.5\"", "1.5"},
    {"|\n  42", "42"},
    {">\n  true\n", "true\n"},
    {"!!str 42", "42"},
    {"hello world", "hello world"},
};

TEST(YamlScalars, UntypedRules) {
  for (const auto& row : kScalars) {
    std::string text = std::string("v: ") + row.scalar;
    SCOPED_TRACE(text);
    auto r = yaml::read_yaml_value(text, kOptions);
    ASSERT_TRUE(r.has_value()) << r.error().message;
    const JsonValue* v = r->find("v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind(), row.value.kind());
    EXPECT_EQ(*v, row.value) << dump(*v);
  }
}

TEST(YamlScalars, NonFiniteFloatsAreRefused) {
  for (const char* scalar : {".inf", "-.Inf", "+.INF", ".NaN", "-.nan", "1e999", "-1e999"}) {
    std::string text = std::string("v: ") + scalar;
    SCOPED_TRACE(text);
    auto r = yaml::read_yaml_value(text, kOptions);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message.rfind(std::string("non-finite float `") + scalar + "`", 0), 0u) << r.error().message;
    EXPECT_NE(r.error().message.find("refuse_untyped_non_finite"), std::string::npos);
    ASSERT_TRUE(r.error().mark);
    EXPECT_EQ(r.error().mark->line, 1u);
    EXPECT_EQ(r.error().mark->column, 4u);
  }
}

// ---------------------------------------------------------------------------
// Documents, keys, merges, anchors and tags.

struct ReadRow {
  const char* text;
  const char* expected;  // compact JSON, or "error L:C: message"
};

const ReadRow kReads[] = {
    // Documents.
    {"", "null"},
    {"# only a comment\n\n", "null"},
    {"---\n", "null"},
    {"--- a\n...\n", "\"a\""},
    {"a: 1\n---\nb: 2\n",
     "error 2:1: multiple YAML documents detected; read the text as a stream of several documents to accept more "
     "than one"},
    // Keys are text as written.
    {"1: a\ntrue: b\n0x10: c\n~x: d\n", "{\"0x10\":\"c\",\"1\":\"a\",\"true\":\"b\",\"~x\":\"d\"}"},
    {"? - a\n: b\n", "error 1:3: invalid type: sequence, expected a string"},
    {"~: a\n",
     "error 1:1: invalid type: null, expected a string (a null cannot be read as text; declare the field optional "
     "to accept a null)"},
    // Repeated keys.
    {"a: 1\nb: 2\na: 1\n",
     "error 3:1: duplicate mapping key: a (a key may be given once per mapping; duplicate_key_rule is set to refuse "
     "repeated keys)"},
    {"{x: 1, 'x': 2}",
     "error 1:8: duplicate mapping key: x (a key may be given once per mapping; duplicate_key_rule is set to refuse "
     "repeated keys)"},
    // Merge keys: own keys win wherever they stand; earlier merged mappings win.
    {"base: &b {x: 1, y: 2}\nm:\n  x: 9\n  <<: *b\n", "{\"base\":{\"x\":1,\"y\":2},\"m\":{\"x\":9,\"y\":2}}"},
    {"a: &a {x: 1}\nb: &b {x: 2, y: 2}\nm:\n  <<: [*a, *b]\n",
     "{\"a\":{\"x\":1},\"b\":{\"x\":2,\"y\":2},\"m\":{\"x\":1,\"y\":2}}"},
    {"m:\n  <<: {k: v}\n", "{\"m\":{\"k\":\"v\"}}"},
    {"m:\n  <<: 3\n", "error 2:7: YAML merge value must be mapping or sequence of mappings"},
    {"m:\n  <<: [{a: 1}, 2]\n", "error 2:7: YAML merge value must be mapping or sequence of mappings"},
    {"m:\n  '<<': 3\n", "{\"m\":{\"<<\":3}}"},
    // Anchors and aliases are copies.
    {"a: &x [1, {b: c}]\nd: *x\n", "{\"a\":[1,{\"b\":\"c\"}],\"d\":[1,{\"b\":\"c\"}]}"},
    {"a: *nope\n", "error 1:4: while parsing node, found unknown anchor"},
    {"- &a p\n- &a q\n- *a\n", "[\"p\",\"q\",\"q\"]"},
    // Tags.
    {"v: !!binary aGVsbG8=\n", "{\"v\":\"hello\"}"},
    {"v: !!binary |\n  aGVs\n  bG8=\n", "{\"v\":\"hello\"}"},
    {"v: !!binary a?b=\n", "error 1:4: invalid !!binary base64"},
    {"v: !!binary /w==\n",
     "error 1:4: !!binary decoded bytes are not valid UTF-8; set binary_text_as_is to keep the !!binary text as "
     "written"},
    {"v: !include other.yaml\n", "error 1:4: No include resolver set for parser stack."},
    {"v: !include {path: x}\n", "error 1:4: !include currently only supports the scalar form: !include <path>"},
    {"v: !custom 5\n", "{\"v\":5}"},
    {"%TAG !e! tag:example.com,2000:\n---\nv: !e!x 5\n", "{\"v\":5}"},
    // Scalar styles.
    {"v: \"a\\tb\\u00e9\\U0001F600\\x41\"\n",
     "{\"v\":\"a\\tb\xc3\xa9\xf0\x9f\x98\x80"
     "A\"}"},
    {"v: \"\\ud83d\\ude00\"\n", "{\"v\":\"\xf0\x9f\x98\x80\"}"},
    {"v: 'it''s'\n", "{\"v\":\"it's\"}"},
    {"v: a\n  b\n\n  c\n", "{\"v\":\"a b\\nc\"}"},
    {"v: >-\n  a\n  b\n\n  c\n", "{\"v\":\"a b\\nc\"}"},
    {"v: |+\n  a\n\n", "{\"v\":\"a\\n\\n\"}"},
    {"\xEF\xBB\xBFv: 1\n", "{\"v\":1}"},
};

TEST(YamlRead, DocumentsKeysMergesAnchorsTags) {
  for (const auto& row : kReads) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(read(row.text), row.expected);
  }
}

TEST(YamlRead, NoDocumentIsNullopt) {
  auto r = yaml::read_yaml_document("  # nothing\n", kOptions);
  ASSERT_TRUE(r.has_value());
  EXPECT_FALSE(r->has_value());
  auto explicit_null = yaml::read_yaml_document("--- ~\n", kOptions);
  ASSERT_TRUE(explicit_null.has_value());
  ASSERT_TRUE(explicit_null->has_value());
  EXPECT_TRUE((*explicit_null)->is_null());
}

TEST(YamlRead, MappingRoot) {
  auto empty = yaml::read_yaml_mapping("", kOptions);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(dump(*empty), "{}");
  auto tilde = yaml::read_yaml_mapping("~\n", kOptions);
  ASSERT_TRUE(tilde.has_value());
  EXPECT_EQ(dump(*tilde), "{}");
  auto seq = yaml::read_yaml_mapping("- a\n", kOptions);
  ASSERT_FALSE(seq.has_value());
  EXPECT_EQ(seq.error().message, "invalid type: sequence, expected a map");
}

TEST(YamlRead, NodesKeepPositionsAndStyles) {
  auto r = yaml::read_yaml_document("a:\n  - 'x'\n  - |\n    y\n", kOptions);
  ASSERT_TRUE(r.has_value() && r->has_value());
  const yaml::Node& root = **r;
  ASSERT_EQ(root.kind, yaml::NodeKind::mapping);
  ASSERT_EQ(root.entries.size(), 1u);
  const yaml::Node& seq = root.entries[0].second;
  ASSERT_EQ(seq.items.size(), 2u);
  EXPECT_EQ(seq.items[0].style, yaml::ScalarStyle::single_quoted);
  EXPECT_EQ(seq.items[0].mark.line, 2u);
  EXPECT_EQ(seq.items[0].mark.column, 5u);
  EXPECT_EQ(seq.items[1].style, yaml::ScalarStyle::literal);
  EXPECT_EQ(seq.items[1].text, "y\n");
  EXPECT_FALSE(seq.items[1].is_empty_block_scalar());
}

// Root values asked for whole are built straight from the events where
// that reads the same; the document must give the value (or the failure)
// it gives without the request. `carried` counts the root values that the
// document then holds as values, without nodes.
TEST(YamlRead, RootValuesReadStraight) {
  struct Case {
    std::string_view text;
    std::size_t carried;
  };
  const Case cases[] = {
      {"on: {a: 1, b: [x, 2.5]}\nname: j\n", 1},
      {"on: [1, {c: d}]\non2: x\n", 1},
      {"on: abc\n", 0},                       // a scalar stays a node
      {"d: &d {e: 1}\non: [*d, *d]\n", 1},    // aliases to an anchor outside
      {"on: &o {e: 1}\nx: *o\n", 1},          // an anchor inside, replayed outside
      {"on: *o\n", 0},                        // unknown anchor
      {"on: {a: 1, a: 2}\n", 0},              // repeated key inside
      {"on: {a: 1}\non: [b]\n", 0},           // repeated root key
      {"<<: {on: {m: 1}}\non: {k: 1}\n", 1},  // merge keys are never taken as values
      {"<<: [{a: 1}, {b: 2}]\nx: 1\n", 0},
      {"on: {~: 1}\n", 0},  // null key: the node road fails
      {"on: {[a]: 1}\n", 0},
      {"on: {a: .nan}\n", 0},
      {"on: {a: !!binary aGVsbG8=, b: !!str 5}\n", 1},
      {"on: {a: !include x}\n", 0},
      {"on: !custom {a: 1}\n", 1},
      {"on: {<<: {m: 1}, k: 2}\n", 1},  // a merge inside the value
      {"- on: {a: 1}\n", 0},            // not a mapping root
  };
  static constexpr std::string_view kKeys[] = {"on", "<<"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto plain = yaml::read_yaml_document(c.text, kOptions);
    auto hinted = yaml::read_yaml_document(c.text, kOptions, kKeys);
    auto outcome = [](const auto& doc) -> std::string {
      if (!doc) return "error " + doc.error().message;
      if (!*doc) return "null";
      auto v = yaml::node_to_value(**doc, kOptions);
      return v ? dump(*v) : "error " + v.error().message;
    };
    EXPECT_EQ(outcome(hinted), outcome(plain));
    std::size_t carried = 0;
    if (hinted && *hinted) {
      for (const auto& entry : (**hinted).entries) carried += entry.second.value != nullptr;
    }
    EXPECT_EQ(carried, c.carried);
  }
  // Taken out, the carried value leaves the node.
  auto doc = yaml::read_yaml_document("on: {a: [1, 2]}\n", kOptions, kKeys);
  ASSERT_TRUE(doc && *doc);
  auto taken = yaml::take_node_value((**doc).entries[0].second, kOptions);
  ASSERT_TRUE(taken.has_value());
  EXPECT_EQ(dump(*taken), R"({"a":[1,2]})");
}

// The budgets go on counting across the values read straight: replays in a
// root value count toward the limit that a later node then passes.
TEST(YamlRead, RootValuesShareTheReplayBudget) {
  yaml::YamlParseOptions options = kOptions;
  options.replayed_event_limit = 10;
  static constexpr std::string_view kKeys[] = {"on"};
  const std::string_view text = "a: &a [1, 2, 3]\non: [*a, *a]\nb: [*a]\n";  // 5 + 5 + 5 replayed events
  auto plain = yaml::read_yaml_document(text, options);
  auto hinted = yaml::read_yaml_document(text, options, kKeys);
  ASSERT_FALSE(plain.has_value());
  ASSERT_FALSE(hinted.has_value());
  EXPECT_EQ(hinted.error().message, plain.error().message);
}

TEST(YamlRead, EmptyBlockScalarAndNulls) {
  auto r = yaml::read_yaml_document("a: |\nb: >-\nc:\nd: ''\n", kOptions);
  ASSERT_TRUE(r.has_value() && r->has_value());
  const auto& e = (**r).entries;
  EXPECT_TRUE(e[0].second.is_empty_block_scalar());
  EXPECT_FALSE(e[0].second.is_null());
  EXPECT_TRUE(e[1].second.is_empty_block_scalar());
  EXPECT_TRUE(e[2].second.is_null());
  EXPECT_FALSE(e[3].second.is_null());
  EXPECT_FALSE(e[3].second.is_empty_block_scalar());
}

// The description of a node in "invalid type" messages.
TEST(YamlTyped, DescribeNode) {
  struct Row {
    const char* text;
    const char* description;
  };
  const Row rows[] = {
      {"abc", "string \"abc\""},
      {"'a\"b\\\\c'", "string \"a\\\"b\\\\\\\\c\""},
      {"5", "integer `5`"},
      {"-5", "integer `-5`"},
      {"1.5", "floating point `1.5`"},
      {"007", "floating point `7.0`"},
      {"1e20", "floating point `1e20`"},
      {"\"tab\\there\\u200b\"", "string \"tab\\there\\u{200b}\""},
      {".inf", "floating point `.inf`"},
      {"true", "boolean `true`"},
      {"off", "boolean `false`"},
      {"~", "null"},
      {"'5'", "string \"5\""},
      {"[1]", "sequence"},
      {"{a: 1}", "map"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    auto r = yaml::read_yaml_document(row.text, kOptions);
    ASSERT_TRUE(r.has_value() && r->has_value());
    EXPECT_EQ(yaml::describe_node(**r, kOptions), row.description);
  }
  auto r = yaml::read_yaml_document("a:\n  b: [1]\n", kOptions);
  ASSERT_TRUE(r.has_value() && r->has_value());
  yaml::Error e = yaml::invalid_type((**r).entries[0].second.entries[0].second, "a string", kOptions);
  EXPECT_EQ(e.message, "invalid type: sequence, expected a string");
  ASSERT_TRUE(e.mark);
  EXPECT_EQ(e.mark->line, 2u);
  EXPECT_EQ(e.mark->column, 6u);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Malformed texts: one row per kind, with the message and where it points.

const ReadRow kSyntaxErrors[] = {
    {"a: [1, 2\n", "error 2:1: unexpected EOF while parsing a flow sequence"},
    {"a: {b: 1\n", "error 2:1: unexpected EOF while parsing a flow mapping"},
    {"[a: 1\n", "error 2:1: unexpected EOF while parsing a flow sequence"},
    {"[a}\n", "error 1:3: mismatched bracket '[' closed by '}'"},
    {"]\n", "error 1:1: misplaced bracket"},
    {"[a, b] c\n", "error 1:8: did not find expected <document start>"},
    {"[\"a\" b]\n", "error 1:6: while parsing a flow sequence, expected ',' or ']'"},
    {"{a: \"b\" c}\n", "error 1:9: while parsing a flow mapping, did not find expected ',' or '}'"},
    {"a: \"x\n", "error 1:4: unclosed quote"},
    {"a: b: c\n", "error 1:5: mapping values are not allowed in this context"},
    {"- a\nb: c\n", "error 2:1: while parsing a block collection, did not find expected '-' indicator"},
    {"a:\n  - b\n - c\n", "error 3:2: while parsing a block mapping, did not find expected key"},
    {"a: 1\nb\n", "error 2:1: simple key expected ':'"},
    {"key: %x\n", "error 1:6: unexpected character: `%'"},
    {"a: @x\n", "error 1:4: unexpected character: `@'"},
    {"a: \x01\n", "error 1:4: unexpected character: `\\x01'"},
    {"a: \xff\n", "error 1:4: unexpected character: `\\xff'"},
    {"[-]\n", "error 1:2: plain scalar cannot start with '-' followed by ,[]{}"},
    {"[- a]\n", "error 1:2: \"-\" is only valid inside a block"},
    {"&a - b\n", "error 1:4: block sequence entries are not allowed in this context"},
    {"&a ? b\n", "error 1:4: mapping keys are not allowed in this context"},
    {"a: {b:[1]}\n", "error 1:7: ':' may not precede any of `[{` in flow mapping"},
    {"\"a\":b\n", "error 1:4: ':' must be followed by a valid YAML whitespace"},
    {"[ a\n  : b ]\n", "error 2:3: simple key is no longer valid"},
    // Quoted scalars.
    {"a: \"x\\q\"\n", "error 1:6: while parsing a quoted scalar, found unknown escape character"},
    {"a: \"\\ud800\"\n",
     "error 1:5: while parsing a quoted scalar, found high surrogate without following low surrogate"},
    {"a: \"\\ud800\\u00\"\n",
     "error 1:5: while parsing a quoted scalar, did not find expected hexadecimal number for low surrogate"},
    {"a: \"\\udc00x\"\n", "error 1:5: while parsing a quoted scalar, found unpaired low surrogate"},
    {"a: \"\\ud800\\u0041\"\n", "error 1:5: while parsing a quoted scalar, found invalid low surrogate"},
    {"a: \"\\U00110000\"\n", "error 1:5: while parsing a quoted scalar, found invalid Unicode character escape code"},
    {"a: \"\\xZZ\"\n", "error 1:5: while parsing a quoted scalar, did not find expected hexadecimal number"},
    {"\"a\"b\n", "error 1:4: invalid trailing content after double-quoted scalar"},
    {"a: 'x' y\n", "error 1:8: invalid trailing content after single-quoted scalar"},
    {"a: \"x\"#c\n", "error 1:7: comments must be separated from other tokens by whitespace"},
    {"a: \"x\ny\"\n", "error 2:1: invalid indentation in multiline quoted scalar"},
    {"\"a\n---\n\"\n", "error 2:1: while scanning a quoted scalar, found unexpected document indicator"},
    {"a: b\n  # c\n  d\n", "error 2:3: comment intercepting the multiline text"},
    {"a: [b,\nc]\n", "error 2:1: invalid indentation in flow construct"},
    // Tabs.
    {"a:\n\tb: 1\n", "error 2:2: tab cannot be used as indentation"},
    {"-\t- a\n", "error 1:3: tabs disallowed within this context (block indentation)"},
    {"a: |\n\t\nb: 1\n", "error 2:1: a block scalar content cannot start with a tab"},
    // Block scalars.
    {"a: |0\n  x\n", "error 1:5: while scanning a block scalar, found an indentation indicator equal to 0"},
    {"a: |x\n", "error 1:5: while scanning a block scalar, did not find expected comment or line break"},
    {"a: |\n   \n  x\n", "error 3:3: wrongly indented line in block scalar"},
    // Anchors and tags.
    {"a: &\n", "error 1:5: while scanning an anchor or alias, did not find expected alphabetic or numeric character"},
    {"!<tag:x a\n", "error 1:8: while scanning a verbatim tag, did not find the expected '>'"},
    {"!foo!bar x\n", "error 1:1: the handle wasn't declared"},
    {"!! x\n", "error 1:3: while parsing a tag, did not find expected tag URI"},
    {"!a%zz x\n", "error 1:3: while parsing a tag, found an invalid escape sequence"},
    {"!a%ff x\n", "error 1:3: while parsing a tag, found an incorrect leading UTF-8 byte"},
    {"!a%c3%28 x\n", "error 1:3: while parsing a tag, found an incorrect trailing UTF-8 byte"},
    {"!a%ed%a0%80 x\n", "error 1:3: while parsing a tag, found an invalid UTF-8 codepoint"},
    {"a: !x, b\n", "error 1:6: while scanning a tag, did not find expected whitespace or line break"},
    // Directives and documents.
    {"%YAML 1.2\n%YAML 1.2\n---\n", "error 2:1: duplicate version directive"},
    {"%YAML 2.0\n---\n", "error 1:1: unsupported YAML major version"},
    {"%YAML x\n", "error 1:7: while scanning a YAML directive, did not find expected version number"},
    {"%YAML 1.x\n", "error 1:9: while scanning a YAML directive, did not find expected digit or '.' character"},
    {"%YAML 1234567890.1\n", "error 1:16: while scanning a YAML directive, found extremely long version number"},
    {"%YAML 1.2 x\n", "error 1:11: while scanning a directive, did not find expected comment or line break"},
    {"%\n", "error 1:2: while scanning a directive, could not find expected directive name"},
    {"%YA.ML\n", "error 1:4: while scanning a directive, found unexpected non-alphabetical character"},
    {"%TAG x y\n", "error 1:6: while parsing a tag directive, did not find expected '!'"},
    {"%TAG !x y\n", "error 1:8: while scanning a tag, did not find expected '!'"},
    {"%TAG !x!y z\n", "error 1:9: expected whitespace"},
    {"%TAG ! [x\n", "error 1:8: invalid global tag character"},
    {"%TAG ! a<x\n", "error 1:9: while scanning TAG, did not find expected whitespace or line break"},
    {"%TAG !a! x\n%TAG !a! y\n---\n",
     "error 2:1: the TAG directive must only be given at most once per handle in the same document"},
    {"a: 1\n%YAML 1.2\n---\n", "error 2:1: missing explicit document end marker before directive"},
    {"%YAML 1.2\nfoo\n", "error 2:1: did not find expected <document start>"},
    {"... x\n", "error 1:5: invalid content after document end marker"},
    {"a: 1\n\xEF\xBB\xBF"
     "b: 2\n",
     "error 2:1: a BOM must not appear inside a document"},
    {"- [a,\n---\n", "error 2:1: invalid indentation in flow construct"},
    {"[a,\n---\n", "error 2:1: unclosed bracket '['"},
};

TEST(YamlRead, SyntaxErrors) {
  for (const auto& row : kSyntaxErrors) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(read(row.text), row.expected);
  }
}

// ---------------------------------------------------------------------------
// The failure text.

TEST(YamlErrorText, PositionedFailure) {
  const std::string input = "a: 1\nb:\n    c: [d\n";
  yaml::Error e{"unexpected EOF while parsing a flow sequence", yaml::Mark{3, 5}};
  EXPECT_EQ(yaml::yaml_error_text(e, input),
            "error: line 3 column 5: unexpected EOF while parsing a flow sequence\n"
            " --> <input>:3:5\n"
            "  |\n"
            "3 |     c: [d\n"
            "  |     ^ unexpected EOF while parsing a flow sequence");
}

TEST(YamlErrorText, LineBreaksAsTheScannerCountsThem) {
  yaml::Error e{"m", yaml::Mark{3, 1}};
  for (const char* input : {"a\r\nb\r\nc: [\r\n", "a\rb\rc: [\r"}) {
    SCOPED_TRACE(input);
    std::string text = yaml::yaml_error_text(e, input);
    EXPECT_NE(text.find("\n3 | c: [\n"), std::string::npos) << text;
  }
}

TEST(YamlErrorText, WithoutPositionIsTheMessage) {
  yaml::Error e{"budget breached: something", std::nullopt};
  EXPECT_EQ(yaml::yaml_error_text(e, "a: 1\n"), "budget breached: something");
}

TEST(YamlErrorText, LongLinesAreCutAroundTheColumn) {
  // 100 'x', then the error at column 101, then 100 'y' (multi-byte).
  std::string line(100, 'x');
  line += ':';
  for (int i = 0; i < 100; ++i) line += "\xc3\xa9";
  yaml::Error e{"m", yaml::Mark{12, 101}};
  std::string input = std::string(11, '\n') + line + "\n";
  std::string text = yaml::yaml_error_text(e, input);
  std::string e64;
  for (int i = 0; i < 64; ++i) e64 += "\xc3\xa9";
  EXPECT_EQ(text,
            "error: line 12 column 101: m\n"
            "  --> <input>:12:101\n"
            "   |\n"
            "12 | \xE2\x80\xA6" +
                std::string(64, 'x') + ":" + e64 +
                "\xE2\x80\xA6\n"
                "   | " +
                std::string(65, ' ') + "^ m");
}

// The edges of the excerpt: where the cuts begin, a column past the end of
// its line, tabs before the caret and bytes that start no character.
TEST(YamlErrorText, ExcerptEdges) {
  struct Row {
    const char* name;
    std::string line;
    std::uint64_t column;
    std::string shown;   // the source line as the excerpt shows it
    std::string marker;  // what stands before the caret
  };
  const std::string x64(64, 'x');
  const std::string c64(64, 'c');
  const Row rows[] = {
      {"64 characters after the column", "b" + c64, 1, "b" + c64, ""},
      {"65 characters after the column", "b" + c64 + "c", 1, "b" + c64 + "\xE2\x80\xA6", ""},
      {"64 characters before the column", x64 + "b", 65, x64 + "b", std::string(64, ' ')},
      {"65 characters before the column", "x" + x64 + "b", 66, "\xE2\x80\xA6" + x64 + "b", " " + std::string(64, ' ')},
      {"column past the end of the line", "abc", 10, "abc", "   "},
      {"tabs before the caret", "\tx:\ty", 4, "\tx:\ty", "\t  "},
      {"multi-byte characters",
       "\xc3\xa9\xc3\xa9"
       "b",
       3,
       "\xc3\xa9\xc3\xa9"
       "b",
       "  "},
      {"stray continuation bytes",
       "\x80\x80"
       "ab",
       2, "ab", " "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    yaml::Error e{"m", yaml::Mark{1, row.column}};
    const std::string col = std::to_string(row.column);
    EXPECT_EQ(yaml::yaml_error_text(e, row.line + "\n"), "error: line 1 column " + col + ": m\n --> <input>:1:" + col +
                                                             "\n  |\n1 | " + row.shown + "\n  | " + row.marker + "^ m");
  }
}

TEST(YamlErrorText, ReaderFailureGivesItsSpan) {
  const std::string input = "name: x\nllm:\n  model: [a\n";
  auto r = yaml::read_yaml_value(input, kOptions);
  ASSERT_FALSE(r.has_value());
  std::string text = yaml::yaml_error_text(r.error(), input);
  EXPECT_EQ(text.substr(0, text.find('\n')), "error: line 4 column 1: unexpected EOF while parsing a flow sequence");
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
}

}  // namespace

namespace {

// read_yaml_value's quick road gives up on anything that could fail; the
// texts below fail only in parts that merging drops, or fail late, and must
// come out as composing nodes and converting them gives.
TEST(YamlRead, QuickRoadGivesUpToTheNodeRoad) {
  const ReadRow rows[] = {
      {"m:\n  <<: {a: .inf, b: 1}\n  a: 2\n", "{\"m\":{\"a\":2,\"b\":1}}"},
      {"m:\n  a: 2\n  <<: {a: ~, ~: 1}\n",
       "error 3:14: invalid type: null, expected a string (a null cannot be read as text; declare the field optional "
       "to accept a null)"},
      {"a: .inf\nb: !include x\n", "error 2:4: No include resolver set for parser stack."},
      {"a: 1\na: 2\nb: !!binary a-b\n", "error 3:4: invalid !!binary base64"},
      {"~: 1\n~: 2\n",
       "error 2:1: duplicate mapping key: ~ (a key may be given once per mapping; duplicate_key_rule is set to "
       "refuse repeated keys)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(read(row.text), row.expected);
  }
}

// Block scalars without content read as null on both roads, also when a
// !!binary tag decodes them; as keys they are the empty text.
TEST(YamlRead, BothRoadsAgreeOnEmptyBlockScalars) {
  const ReadRow rows[] = {
      {"v: |\n", "{\"v\":null}"},
      {"v: !!binary |\n", "{\"v\":null}"},
      {"v: !!binary >-\n", "{\"v\":null}"},
      {"v: !!binary |+\n\n\n", "{\"v\":null}"},
      {"v: !!binary |\n  aGk=\n", "{\"v\":\"hi\"}"},
      {"v: !!binary\n", "{\"v\":\"\"}"},
      {"? |\n: v\n", "{\"\":\"v\"}"},
      {"? !!binary >\n: v\n", "{\"\":\"v\"}"},
      {"? !!binary |\n  aGk=\n: v\n", "{\"hi\":\"v\"}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(read(row.text), row.expected);
    auto doc = yaml::read_yaml_document(row.text, kOptions);
    ASSERT_TRUE(doc.has_value() && doc->has_value());
    auto value = yaml::node_to_value(**doc, kOptions);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(dump(*value), row.expected);
  }
}

// One scratch read after read gives what a fresh read gives: texts with
// escapes and folding (held in the stream's arena), failures midway, several
// documents, anchors, a long text past one arena block, then the first text
// again.
TEST(YamlRead, AScratchReusedAcrossReadsLeavesNothingBehind) {
  const std::string long_text = "v: \"" + std::string(40000, 'x') + "\\t\"\n";
  const std::string texts[] = {"a: \"tab\\there\"\nb: >\n  folded\n  text\n",
                               "a: [1, {b: 'it''s'}]\n",
                               "a: [\n",
                               "--- 1\n--- 2\n",
                               "a: &x {k: v}\nb: *x\n",
                               "b: *x\n",
                               long_text,
                               "",
                               "a: \"tab\\there\"\nb: >\n  folded\n  text\n"};
  const auto outcome = [](const auto& r, const std::string& text) {
    return r ? dump(*r) : yaml::yaml_error_text(r.error(), text);
  };
  yaml::YamlScratch scratch;
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(outcome(yaml::read_yaml_value(text, kOptions, scratch), text),
              outcome(yaml::read_yaml_value(text, kOptions), text));
  }
}

}  // namespace

namespace {

std::string nested(std::size_t depth, std::string_view inside = "") {
  return std::string(depth, '[') + std::string(inside) + std::string(depth, ']');
}

// The outcome of a composed document converted to a value.
std::string node_outcome(const text::Result<std::optional<yaml::Node>, yaml::Error>& doc) {
  if (!doc) return outcome(text::unexpected(doc.error()));
  if (!*doc) return "null";
  return outcome(yaml::node_to_value(**doc, kOptions));
}

// The collection rules on every road: each row is read through nodes
// (read_yaml_document, then node_to_value), with the root value v asked for
// whole (the mixed road), and by read_yaml_value; all three give the row's
// outcome. The quick road on its own gives that value where the read
// succeeds and gives up where it fails.
TEST(YamlRead, RoadsAgreeOnCollectionRules) {
  const std::string kDeepest = "v: " + nested(63) + "\n";
  const std::string kTooDeep = "v: " + nested(64) + "\n";
  const std::string kAliasFits = "a: &x [[1]]\nv: " + nested(61, "*x") + "\n";
  const std::string kAliasTooDeep = "a: &x [[1]]\nv: " + nested(62, "*x") + "\n";
  const std::string kDepthMessage = "budget breached: nesting_depth_limit of 64 exceeded (65 nested collections)";
  const std::string kIncludeForm = "!include currently only supports the scalar form: !include <path>";
  const std::string kMergeValue = "YAML merge value must be mapping or sequence of mappings";
  const std::string kSecondMerge =
      "duplicate mapping key: << (a key may be given once per mapping; duplicate_key_rule is set to refuse repeated "
      "keys)";
  struct Row {
    std::string text;
    std::string expected;
  };
  const Row rows[] = {
      // !include on a collection, at any depth; another tag passes.
      {"v: !include [a]\n", "error 1:4: " + kIncludeForm},
      {"v: [1, !include {a: b}]\n", "error 1:8: " + kIncludeForm},
      {"v: !includes [a]\n", R"({"v":["a"]})"},
      // Nesting: the root mapping is the first level.
      {kDeepest, R"({"v":)" + nested(63) + "}"},
      {kTooDeep, "error 1:67: " + kDepthMessage},
      {kAliasFits, R"({"a":[[1]],"v":)" + nested(61, "[[1]]") + "}"},
      {kAliasTooDeep, "error 1:8: " + kDepthMessage},
      // The shape of a merge value, also through an alias.
      {"v:\n  <<: 3\n", "error 2:7: " + kMergeValue},
      {"v:\n  <<: ~\n", "error 2:7: " + kMergeValue},
      {"v:\n  <<: [{a: 1}, [b]]\n", "error 2:7: " + kMergeValue},
      {"a: &a [1]\nv:\n  <<: *a\n", "error 1:4: " + kMergeValue},
      {"v:\n  <<: []\n  k: 1\n", R"({"v":{"k":1}})"},
      {"a: &a {x: 1}\nv:\n  <<: [*a, {x: 2, y: 2}]\n", R"({"a":{"x":1},"v":{"x":1,"y":2}})"},
      // A second merge key is a repeated key; a bad shape is found first.
      {"v:\n  <<: {a: 1}\n  <<: {b: 2}\n", "error 3:3: " + kSecondMerge},
      {"v:\n  <<: {a: 1}\n  !!merge <<: {b: 2}\n", "error 3:3: " + kSecondMerge},
      {"v:\n  <<: {a: 1}\n  <<: 3\n", "error 3:7: " + kMergeValue},
      {"v:\n  <<: {a: 1}\n  '<<': {b: 2}\n", R"({"v":{"<<":{"b":2},"a":1}})"},
  };
  static constexpr std::string_view kKeys[] = {"v"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(node_outcome(yaml::read_yaml_document(row.text, kOptions)), row.expected);
    EXPECT_EQ(node_outcome(yaml::read_yaml_document(row.text, kOptions, kKeys)), row.expected);
    EXPECT_EQ(read(row.text), row.expected);
    yaml::detail::EventStream stream;
    ASSERT_TRUE(yaml::detail::parse_events(row.text, kOptions, stream).has_value());
    auto quick = yaml::detail::compose_value(stream, kOptions);
    EXPECT_EQ(quick ? dump(*quick) : "gave up", row.expected.starts_with("error ") ? "gave up" : row.expected);
  }
}

// The untyped reader tests the depth by the composer's rule: a tree composed
// under a higher limit fails in node_to_value as composing it would, with
// the same message and position.
TEST(YamlRead, NodesTooDeepFailAsComposingThem) {
  yaml::YamlParseOptions higher = kOptions;
  higher.nesting_depth_limit = 100;
  for (const std::string& text : {nested(65), "v:\n  - " + nested(63, "x") + "\n"}) {
    SCOPED_TRACE(text);
    auto deep = yaml::read_yaml_document(text, higher);
    ASSERT_TRUE(deep.has_value() && deep->has_value());
    const std::string composed = node_outcome(yaml::read_yaml_document(text, kOptions));
    EXPECT_TRUE(composed.starts_with("error ")) << composed;
    EXPECT_EQ(outcome(yaml::node_to_value(**deep, kOptions)), composed);
  }
}

// A key repeated among a mapping's own entries: the first key that repeats
// an earlier one is reported, in a small mapping and in one past the
// pairwise comparison alike; keys that are collections are not compared.
TEST(YamlRead, FirstRepeatedKeyIsReported) {
  const auto keys = [](int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += "k" + std::to_string(k) + ": 1\n";
    return out;
  };
  const std::string kComplexKeys = "? [a]\n: 1\n? [a]\n: 2\n";
  struct Row {
    std::string text;
    std::size_t line;
    const char* key;
  };
  const Row rows[] = {
      {"a: 1\nb: 1\nb: 2\na: 2\n", 3, "b"},
      {keys(14) + "k7: 2\nk3: 2\n", 15, "k7"},  // 16 entries
      {keys(15) + "k7: 2\nk3: 2\n", 16, "k7"},  // 17 entries
      {keys(20) + "k7: 2\nk3: 2\n", 21, "k7"},
      {"x: 1\n" + kComplexKeys + "x: 2\n", 6, "x"},
      {keys(20) + kComplexKeys + "k3: 2\n", 25, "k3"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(read(row.text), "error " + std::to_string(row.line) + ":1: duplicate mapping key: " + row.key +
                                  " (a key may be given once per mapping; duplicate_key_rule is set to refuse "
                                  "repeated keys)");
  }
}

}  // namespace
