// Finding rows: how a row's forms are filled, and the unknown-field reporter.

#include "check/findings.h"

#include <gtest/gtest.h>

#include <array>

#include "json/value.h"

namespace check {
namespace {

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
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row.message_form);
    CheckContext ctx;
    push_finding(ctx, r.row, "p", records::Span{2, 3}, r.values);
    ASSERT_EQ(ctx.diagnostics.size(), 1u);
    EXPECT_EQ(ctx.diagnostics[0], (records::Diagnostic{"c.a", "p", records::Span{2, 3}, r.message, r.help}));
  }
}

TEST(PushFinding, PastTheReportBoundFindingsAreOnlyCounted) {
  CheckContext ctx;
  ctx.diagnostic_limits = {1, 1 << 20};
  constexpr FindingRow kRow{"c.a", "m {}", "h"};
  for (int i = 0; i < 4; ++i) push_finding(ctx, kRow, "p", {"v"});
  EXPECT_EQ(ctx.diagnostics.size(), 1u);
  EXPECT_EQ(ctx.left_out_findings, 3u);
}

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

}  // namespace
}  // namespace check
