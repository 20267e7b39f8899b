// Every prefix of a document ends in a value or a failure: texts cut off
// inside nested flow and block collections, quotes and block scalars must
// neither hang nor crash the reader, and each failure says what was cut off
// and where.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

#include "yaml/reader.h"

namespace {

const char* const kDocuments[] = {
    "a: [{b: [c, {d: e}]}, [f, [g]]]\n",
    "{x: [1, {y: [2, {z: [3]}]}], w: {v: [u]}}",
    "- [a, {b: c}]\n- {d: [e, f]}\n- g: |\n    text\n  h: 'q'\n",
    "? [a, b]\n: {c: \"d\\te\"}\n&k key: *k\n",
};

const char kEofInFlowSequence[] = "unexpected EOF while parsing a flow sequence";
const char kEofInFlowMapping[] = "unexpected EOF while parsing a flow mapping";

// The first line of the failure text: "error: line L column C: message".
std::string first_line(const yaml::Error& error, std::string_view input) {
  const std::string text = yaml::yaml_error_text(error, input);
  return text.substr(0, text.find('\n'));
}

// Where the reader stands after the last byte of the input.
yaml::Mark end_of(std::string_view input) {
  const auto newline = input.rfind('\n');
  return {static_cast<std::uint64_t>(1 + std::count(input.begin(), input.end(), '\n')),
          newline == std::string_view::npos ? input.size() + 1 : input.size() - newline};
}

// A collection cut off inside its brackets fails at the end of the text;
// every other failure a cut can cause is one of the few listed here.
TEST(YamlTruncation, EveryPrefixEndsInAValueOrAKnownFailure) {
  const std::set<std::string> other_failures = {
      "simple key expected ':'",
      "unclosed quote",
      "while parsing a quoted scalar, found unknown escape character",
      "while scanning an anchor or alias, did not find expected alphabetic or numeric character",
      "invalid type: sequence, expected a string",
      "invalid type: null, expected a string (a null cannot be read as text; declare the field optional to accept "
      "a null)",
  };
  auto options = yaml::default_yaml_options();
  for (std::string_view doc : kDocuments) {
    for (std::size_t n = 0; n <= doc.size(); ++n) {
      std::string_view prefix = doc.substr(0, n);
      SCOPED_TRACE(std::string(prefix));
      auto value = yaml::read_yaml_value(prefix, options);
      if (value) continue;
      const std::string& message = value.error().message;
      ASSERT_TRUE(value.error().mark);
      if (message == kEofInFlowSequence || message == kEofInFlowMapping) {
        EXPECT_EQ(value.error().mark->line, end_of(prefix).line);
        EXPECT_EQ(value.error().mark->column, end_of(prefix).column);
      } else {
        EXPECT_TRUE(other_failures.count(message)) << message;
      }
    }
  }
}

TEST(YamlTruncation, Rows) {
  struct Row {
    const char* prefix;
    const char* failure;  // nullptr: reads
  };
  const Row rows[] = {
      {"a: [", "error: line 1 column 5: unexpected EOF while parsing a flow sequence"},
      {"a: [{b: [c, {d: e}]", "error: line 1 column 20: unexpected EOF while parsing a flow mapping"},
      {"a: [{b: [c, {d: e}]}, [f, [g]]]", nullptr},
      {"{x: [1, {y: [2, {z: [3]}]}], w: {v: [u]}",
       "error: line 1 column 41: unexpected EOF while parsing a flow mapping"},
      {"- [a, {b: c}]\n- {d: [e, f]", "error: line 2 column 13: unexpected EOF while parsing a flow mapping"},
      {"- g: |\n    text\n", nullptr},
      {"- g: |\n    text\n  h", "error: line 3 column 3: simple key expected ':'"},
      {"- g: |\n    text\n  h: 'q", "error: line 3 column 6: unclosed quote"},
      {": {c: \"d\\", "error: line 1 column 9: while parsing a quoted scalar, found unknown escape character"},
      {"x: {c: \"d\\te\"", "error: line 1 column 14: unexpected EOF while parsing a flow mapping"},
      {"a: 1\n&",
       "error: line 2 column 2: while scanning an anchor or alias, did not find expected alphabetic or "
       "numeric character"},
      {"&k key: *",
       "error: line 1 column 10: while scanning an anchor or alias, did not find expected alphabetic or "
       "numeric character"},
      {"? [a, b]", "error: line 1 column 3: invalid type: sequence, expected a string"},
  };
  auto options = yaml::default_yaml_options();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.prefix);
    auto value = yaml::read_yaml_value(row.prefix, options);
    if (row.failure == nullptr) {
      EXPECT_TRUE(value) << yaml::yaml_error_text(value.error(), row.prefix);
    } else {
      ASSERT_FALSE(value);
      EXPECT_EQ(first_line(value.error(), row.prefix), row.failure);
    }
  }
}

}  // namespace
