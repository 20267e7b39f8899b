// Finding rows: how a row's forms are filled, the unknown-field reporter and
// the wrong-kind reporter.

#include "check/findings.h"

#include <gtest/gtest.h>

#include <array>

#include "json/value.h"

namespace check {
namespace {

// Each "{}" in the message form and then in the help form takes the next value in order, so the
// help receives the values that the message did not use. A value is never itself searched for
// placeholders.
TEST(PushFinding, FillsMessageThenHelpInOrder) {
  struct Row {
    FindingRow row;
    std::initializer_list<std::string_view> values;
    std::string message;
    std::optional<std::string> help;
  };
  const Row rows[] = {
      {{"c.a", "plain", "help"}, {}, "plain", "help"},
      {{"c.a", "'{}' in {}", "see {}"}, {"x", "y", "z"}, "'x' in y", "see z"},
      // A value that holds "{}" is copied as it stands.
      {{"c.a", "{}{}", "{}"}, {"{}", "b", "{}"}, "{}b", "{}"},
      // Past the last value the rest of a form stays as written.
      {{"c.a", "{} and {}", "h {}"}, {"one"}, "one and {}", "h {}"},
      // An empty help form means the finding carries no help.
      {{"c.a", "m {}", ""}, {"v", "extra"}, "m v", std::nullopt},
      // Texts that need escapes in the report, and a form with more values
      // than a finding usually takes.
      {{"c.a", "say \"{}\" {}", "{}\t"}, {"a\x01b", "\u00e9", "\\"}, "say \"a\x01b\" \u00e9", "\\\t"},
      {{"c.a", "{}{}{}{}{}{}{}{}{} end", "{} {}"},
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "h1", "h2"},
       "123456789 end",
       "h1 h2"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row.message_form);
    CheckContext ctx;
    // The span is passed through unchanged into the stored diagnostic.
    push_finding(ctx, r.row, "p", records::Span{2, 3}, r.values);
    ASSERT_EQ(ctx.diagnostics.size(), 1u);
    EXPECT_EQ(ctx.diagnostics[0], (records::Diagnostic{"c.a", "p", records::Span{2, 3}, r.message, r.help}));
  }
}

// push_finding uses the same bounds as push_diagnostic: with a limit of 1 the first finding is
// kept and the other three are only counted.
TEST(PushFinding, PastTheReportBoundFindingsAreOnlyCounted) {
  CheckContext ctx;
  ctx.diagnostic_limits = {1, 1 << 20};
  constexpr FindingRow kRow{"c.a", "m {}", "h"};
  for (int i = 0; i < 4; ++i) push_finding(ctx, kRow, "p", {"v"});
  EXPECT_EQ(ctx.diagnostics.size(), 1u);
  EXPECT_EQ(ctx.left_out_findings, 3u);
}

// One finding is made per key outside the allowed list, ordered by key ("a" before "z"), even
// though the mapping was built as b, z, a. The help joins the allowed names with ", ". With a
// subject, the subject fills the first placeholder and the key the second; without one, the key
// fills the first.
TEST(ReportUnknownFields, OneFindingPerKeyOutsideAllowedInKeyOrder) {
  const json::JsonObject mapping{{"b", json::JsonValue()}, {"z", json::JsonValue()}, {"a", json::JsonValue()}};
  constexpr std::array<std::string_view, 2> kAllowed{"b", "c"};
  constexpr FindingRow kWithSubject{"c.u", "{} contains unknown field '{}'", "supported fields: {}"};
  constexpr FindingRow kWithoutSubject{"c.v", "X contains unknown field '{}'", "use {}"};

  CheckContext ctx;
  report_unknown_fields(ctx, kWithSubject, "p", mapping, kAllowed, "judge llm");
  report_unknown_fields(ctx, kWithoutSubject, "p", mapping, kAllowed);
  ASSERT_EQ(ctx.diagnostics.size(), 4u);
  EXPECT_EQ(ctx.diagnostics[0], (records::Diagnostic{"c.u", "p", std::nullopt, "judge llm contains unknown field 'a'",
                                                     "supported fields: b, c"}));
  EXPECT_EQ(ctx.diagnostics[1].message, "judge llm contains unknown field 'z'");
  EXPECT_EQ(ctx.diagnostics[2],
            (records::Diagnostic{"c.v", "p", std::nullopt, "X contains unknown field 'a'", "use b, c"}));
  EXPECT_EQ(ctx.diagnostics[3].message, "X contains unknown field 'z'");
}

// A value holds a kind only when it is that exact kind, with no coercion: 0 is not a boolean,
// "true" is not a boolean and 1 is not a string. An empty array counts as a non-blank string
// array, but any blank or non-string element fails it.
TEST(HoldsKind, EachKindAgainstValuesOfEveryKind) {
  struct Row {
    const char* label;
    json::JsonValue value;
    ValueKind kind;
    bool holds;
  };
  const Row rows[] = {
      {"{} object", json::JsonObject{}, ValueKind::object, true},
      {"[] object", json::JsonArray{}, ValueKind::object, false},
      {"null object", json::JsonValue(), ValueKind::object, false},
      {"[] array", json::JsonArray{}, ValueKind::array, true},
      {"{} array", json::JsonObject{}, ValueKind::array, false},
      {"false boolean", false, ValueKind::boolean, true},
      {"0 boolean", std::uint64_t{0}, ValueKind::boolean, false},
      {"\"true\" boolean", "true", ValueKind::boolean, false},
      {"empty string", "", ValueKind::string, true},
      {"1 string", std::uint64_t{1}, ValueKind::string, false},
      {"x non-blank", "x", ValueKind::non_blank_string, true},
      {"empty non-blank", "", ValueKind::non_blank_string, false},
      // Blank means Unicode white space: U+3000 and U+2028 count, ZERO WIDTH SPACE does not.
      {"ideographic space non-blank", " \u3000\u2028", ValueKind::non_blank_string, false},
      {"zero width space non-blank", "\u200b", ValueKind::non_blank_string, true},
      {"[] non-blank array", json::JsonArray{}, ValueKind::non_blank_string_array, true},
      {"[a, b] non-blank array", json::JsonArray{"a", "b"}, ValueKind::non_blank_string_array, true},
      {"[a, blank] non-blank array", json::JsonArray{"a", " "}, ValueKind::non_blank_string_array, false},
      {"[a, 1] non-blank array", json::JsonArray{"a", std::uint64_t{1}}, ValueKind::non_blank_string_array, false},
      {"a non-blank array", "a", ValueKind::non_blank_string_array, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label);
    EXPECT_EQ(holds_kind(r.value, r.kind), r.holds);
  }
}

// The result is true only when a finding was pushed. report_wrong_kind treats a null pointer as an
// absent field and passes it, while report_missing_or_wrong_kind reports it.
TEST(ReportWrongKind, ReportsOnlyAWrongKindAndAMissingRequiredField) {
  constexpr FindingRow kRow{"c.k", "{} must be an object", "h {}"};
  const json::JsonValue object = json::JsonObject{};
  const json::JsonValue list = json::JsonArray{};

  CheckContext ctx;
  EXPECT_FALSE(report_wrong_kind(ctx, kRow, "p", object, ValueKind::object, {"a", "b"}));
  EXPECT_FALSE(report_wrong_kind(ctx, kRow, "p", nullptr, ValueKind::object, {"absent"}));
  EXPECT_FALSE(report_missing_or_wrong_kind(ctx, kRow, "p", &object, ValueKind::object, {"present"}));
  EXPECT_TRUE(ctx.diagnostics.empty());

  // The first value fills the message and the second fills the help, so this gives "a must be an
  // object" with help "h b".
  EXPECT_TRUE(report_wrong_kind(ctx, kRow, "p", list, ValueKind::object, {"a", "b"}));
  EXPECT_TRUE(report_wrong_kind(ctx, kRow, "p", &list, ValueKind::object, {"c"}));
  EXPECT_TRUE(report_missing_or_wrong_kind(ctx, kRow, "p", nullptr, ValueKind::object, {"d"}));
  ASSERT_EQ(ctx.diagnostics.size(), 3u);
  EXPECT_EQ(ctx.diagnostics[0], (records::Diagnostic{"c.k", "p", std::nullopt, "a must be an object", "h b"}));
  EXPECT_EQ(ctx.diagnostics[1].message, "c must be an object");
  EXPECT_EQ(ctx.diagnostics[2].message, "d must be an object");
}

}  // namespace
}  // namespace check
