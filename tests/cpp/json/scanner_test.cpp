// json::Scanner as a record reader uses it: typed reads with the wrong-kind
// message, caller-made failures and where they are placed, skipping, and
// the nesting count across skipped values.

#include "json/scanner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using json::Scanner;
using json::Token;

// A map of name to text, read the way the host reads supplied values.
std::string read_text_map(std::string_view input) {
  // The text given to begin_object names what was wanted in the wrong-kind message ("expected a
  // map"). Keys land in a std::map, so a repeated key keeps its last value and the output is
  // sorted, as in "a=1;b=3;". end_object and finish still run after a failed read; calls after the
  // first failure change nothing, so error() reports that first one.
  Scanner sc(input);
  std::map<std::string, std::string> values;
  std::string key;
  if (sc.begin_object("a map")) {
    while (sc.next_key(key)) {
      if (!sc.read_string(values[key])) break;
    }
    sc.end_object();
  }
  // finish rejects bytes left after the top value, such as the second "{" at column 11 in the last
  // row.
  sc.finish();
  if (sc.failed()) return json::json_error_text(sc.error());
  std::string out;
  for (const auto& [k, v] : values) out += k + "=" + v + ";";
  return out;
}

// Name to any value, where null refuses the entry after it has been read.
std::string read_non_null_map(std::string_view input) {
  // read_value accepts any kind, so only a null directly under the map is refused; the null inside
  // "[null]" is part of an array and counts.
  Scanner sc(input);
  std::string key;
  int count = 0;
  if (sc.begin_object("a map")) {
    while (sc.next_key(key)) {
      json::JsonValue v;
      if (!sc.read_value(v)) break;
      if (v.is_null()) {
        // The failure is placed after the value and any whitespace, and past a '}' that comes
        // next, but not past a comma. Null then '}' fails at column 10 on the brace, and null then
        // ',' fails at column 9 on the last 'l'.
        sc.fail_in_object("null refused");
        break;
      }
      ++count;
    }
    sc.end_object();
  }
  sc.finish();
  if (sc.failed()) return json::json_error_text(sc.error());
  return std::to_string(count);
}

struct Row {
  std::string input;
  std::string expected;
};

TEST(JsonScanner, TypedReadsDescribeTheValueFound) {
  // A scalar of the wrong kind is reported after the value is read, e.g. column 14 for the 14-byte
  // string. A sequence or map is reported before its opening bracket, after any whitespace: column
  // 0 for "[1]", 2 for "  []", 7 for the array after " : ". Numbers keep their kind, so -0 shows
  // as floating point -0.0 and 1e2 as 100.0. The value is scanned before its kind is judged, so a
  // malformed one gives its own syntax error.
  const Row rows[] = {
      {"{\"b\":\"2\",\"a\":\"1\",\"b\":\"3\"}", "a=1;b=3;"},
      {" { } ", ""},
      {"null", "invalid type: null, expected a map at line 1 column 4"},
      {"true", "invalid type: boolean `true`, expected a map at line 1 column 4"},
      {"false", "invalid type: boolean `false`, expected a map at line 1 column 5"},
      {"[1]", "invalid type: sequence, expected a map at line 1 column 0"},
      {"  []", "invalid type: sequence, expected a map at line 1 column 2"},
      {"\"a\\\"b\\n\\u0001\"", "invalid type: string \"a\\\"b\\n\\u{1}\", expected a map at line 1 column 14"},
      // Combining and invisible characters show escaped, others as they are.
      {"\"e\\u0301\\u200b\u00e9\"",
       "invalid type: string \"e\\u{301}\\u{200b}\u00e9\", expected a map at line 1 column 17"},
      {"{\"a\":5}", "invalid type: integer `5`, expected a string at line 1 column 6"},
      {"{\"a\":-5}", "invalid type: integer `-5`, expected a string at line 1 column 7"},
      {"{\"a\":1.5}", "invalid type: floating point `1.5`, expected a string at line 1 column 8"},
      {"{\"a\":1e2}", "invalid type: floating point `100.0`, expected a string at line 1 column 8"},
      {"{\"a\":1e300}", "invalid type: floating point `1e300`, expected a string at line 1 column 10"},
      {"{\"a\":-0}", "invalid type: floating point `-0.0`, expected a string at line 1 column 7"},
      {"{\"a\":{}}", "invalid type: map, expected a string at line 1 column 5"},
      {"{\"a\" : [\"x\"]}", "invalid type: sequence, expected a string at line 1 column 7"},
      // A malformed value reports its own problem, not the wrong kind.
      {"{\"a\":nul}", "expected ident at line 1 column 9"},
      {"{\"a\":1e999}", "number out of range at line 1 column 10"},
      {"{\"a\":\"x}", "EOF while parsing a string at line 1 column 8"},
      {"{\"a\":}", "expected value at line 1 column 6"},
      {"{\"a\"}", "expected `:` at line 1 column 5"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{\"a\":\"1\"} {", "trailing characters at line 1 column 11"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(read_text_map(row.input), row.expected);
  }
}

// A failure inside an object is placed after the value, past the whitespace
// and the closing brace when the object ends there.
TEST(JsonScanner, FailureInsideAnObject) {
  const Row rows[] = {
      {"{\"a\":1,\"b\":[null]}", "2"},
      {"{\"a\":null}", "null refused at line 1 column 10"},
      {"{\"a\":null }", "null refused at line 1 column 11"},
      {"{\"a\":null,\"b\":1}", "null refused at line 1 column 9"},
      {"{\"a\":null ,\"b\":1}", "null refused at line 1 column 10"},
      {"{\n\"a\": null\n}", "null refused at line 3 column 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(read_non_null_map(row.input), row.expected);
  }
}

TEST(JsonScanner, PeekAndSkip) {
  Scanner sc(" [null, true, -1, \"s\", [], {\"k\": [1, {\"x\": \"\\u00e9\"}]}, 0] ");
  // peek classifies the next value without consuming it, so skip_value still has it to pass over.
  ASSERT_EQ(sc.peek(), Token::array);
  ASSERT_TRUE(sc.begin_array());
  const Token expected[] = {Token::null,  Token::boolean, Token::number, Token::string,
                            Token::array, Token::object,  Token::number};
  for (Token t : expected) {
    ASSERT_TRUE(sc.next_element());
    EXPECT_EQ(sc.peek(), t);
    ASSERT_TRUE(sc.skip_value());
  }
  // Running out of elements is no failure: next_element returns false at the ']' and failed()
  // stays false.
  EXPECT_FALSE(sc.next_element());
  EXPECT_FALSE(sc.failed());
  EXPECT_TRUE(sc.end_array());
  EXPECT_TRUE(sc.finish());
  EXPECT_EQ(sc.peek(), Token::end_of_text);
}

// A value left unread after its key is skipped by the next key.
TEST(JsonScanner, UnreadValuesAreSkipped) {
  Scanner sc("{\"a\": [1, [2]], \"b\": \"x\"}");
  std::string key, value;
  ASSERT_TRUE(sc.begin_object());
  ASSERT_TRUE(sc.next_key(key));
  EXPECT_EQ(key, "a");
  // This next_key first skips the unread value of "a", an array with another nested in it.
  ASSERT_TRUE(sc.next_key(key));
  EXPECT_EQ(key, "b");
  ASSERT_TRUE(sc.read_string(value));
  EXPECT_EQ(value, "x");
  // At the closing brace next_key returns false without failing, and end_object then consumes the
  // brace.
  EXPECT_FALSE(sc.next_key(key));
  EXPECT_TRUE(sc.end_object());
  EXPECT_TRUE(sc.finish());
}

// Typed reads and caller failures after the first failure change nothing.
TEST(JsonScanner, FirstFailureStays) {
  Scanner sc("[1,]");
  std::string s;
  ASSERT_TRUE(sc.begin_array());
  ASSERT_TRUE(sc.next_element());
  json::JsonValue v;
  // read_number succeeds on the 1; the trailing comma only fails at the following next_element,
  // which meets ']'.
  ASSERT_TRUE(sc.read_number(v, "a number"));
  EXPECT_FALSE(sc.next_element());
  EXPECT_FALSE(sc.read_string(s));
  EXPECT_FALSE(sc.fail_here("later"));
  EXPECT_FALSE(sc.end_array());
  EXPECT_EQ(json::json_error_text(sc.error()), "trailing comma at line 1 column 4");
  // Once failed, peek gives Token::invalid instead of whatever follows in the text.
  EXPECT_EQ(sc.peek(), Token::invalid);
}

// The nesting count covers values that are only skipped.
TEST(JsonScanner, SkippedValuesCountTowardTheLimit) {
  auto skip_inside = [](int levels) {
    // With levels+1 brackets, begin_array opens one and skip_value passes the rest.
    // skip_inside(127) therefore reaches the same 128 containers that read_json_value refuses, and
    // fails at column 128.
    std::string text(static_cast<std::size_t>(levels) + 1, '[');
    text.append(static_cast<std::size_t>(levels) + 1, ']');
    Scanner sc(text);
    sc.begin_array();
    sc.next_element();
    sc.skip_value();
    sc.end_array();
    sc.finish();
    return sc.failed() ? json::json_error_text(sc.error()) : "ok";
  };
  EXPECT_EQ(skip_inside(126), "ok");
  EXPECT_EQ(skip_inside(127), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonScanner, FixedLengthArrays) {
  auto pair = [](std::string_view text) {
    Scanner sc(text);
    std::string a, b;
    sc.begin_array("a pair");
    // On a short array end_array runs before fail_here, so the failure lands on the ']'. That is
    // column 5 for ["x"], and column 6 when a space precedes the ']' (the space after it is not
    // read). The read_string and end_array calls that follow change nothing.
    if (!sc.next_element()) {
      sc.end_array();
      sc.fail_here("too short");
    }
    sc.read_string(a);
    if (!sc.next_element()) {
      sc.end_array();
      sc.fail_here("too short");
    }
    sc.read_string(b);
    // With a third element present, the text after "y" is reported as trailing characters at the
    // third element's opening quote, column 10.
    sc.end_array();
    sc.finish();
    return sc.failed() ? json::json_error_text(sc.error()) : a + "," + b;
  };
  EXPECT_EQ(pair("[\"x\", \"y\"]"), "x,y");
  EXPECT_EQ(pair("[\"x\"]"), "too short at line 1 column 5");
  EXPECT_EQ(pair("[\"x\" ] "), "too short at line 1 column 6");
  EXPECT_EQ(pair("[\"x\",\"y\",\"z\"]"), "trailing characters at line 1 column 10");
  EXPECT_EQ(pair("[\"x\",\"y\",]"), "trailing comma at line 1 column 10");
  EXPECT_EQ(pair("[\"x\",\"y\""), "EOF while parsing a list at line 1 column 8");
  EXPECT_EQ(pair("{}"), "invalid type: map, expected a pair at line 1 column 0");
}

TEST(JsonScanner, FailInvalidTypeReadsTheValue) {
  Scanner sc("{\"v\": \"text\"}");
  std::string key;
  ASSERT_TRUE(sc.begin_object());
  ASSERT_TRUE(sc.next_key(key));
  // fail_invalid_type reads the value at the current position to describe it, so the column is 12,
  // just after the closing quote of "text"; it returns false.
  EXPECT_FALSE(sc.fail_invalid_type("a number"));
  EXPECT_EQ(json::json_error_text(sc.error()), "invalid type: string \"text\", expected a number at line 1 column 12");
}

}  // namespace
