#include "template/placeholders.h"

#include <gtest/gtest.h>

#include <string>

namespace templates {
namespace {

const ResolvedVariables kValues = {
    {"name", std::string("demo")},
    {"flag", true},
    {"off", false},
    {"count", std::int64_t{-42}},
    {"quote", std::string("say \"hi\"\n\\")},
    {"braces", std::string("{{name}}")},
};

TEST(RenderPlaceholders, ReplacesEveryPlaceholder) {
  struct Row {
    const char* input;
    const char* output;
  };
  const Row rows[] = {
      {"", ""},
      {"no placeholders } { }} here", "no placeholders } { }} here"},
      {"{{name}}", "demo"},
      {"{{name}}{{count}}-{{flag}}/{{off}}", "demo-42-true/false"},
      {"a {{ name }} b", "a demo b"},
      // Unicode white space (no-break space, ideographic space) is trimmed too.
      {"{{\u00a0name\u3000| json\t}}", "\"demo\""},
      {"{{name|json}} {{name | yaml}}", "\"demo\" \"demo\""},
      {"{{count|json}} {{flag|yaml}}", "-42 true"},
      {"{{quote|json}}", "\"say \\\"hi\\\"\\n\\\\\""},
      {"{{quote}}", "say \"hi\"\n\\"},
      // A replacement is never scanned again.
      {"{{braces}}", "{{name}}"},
      // The placeholder closes at the first "}}" after it.
      {"{{name}}}", "demo}"},
      {"caf\u00e9 {{name}} \u2603", "caf\u00e9 demo \u2603"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    auto result = render_placeholders(row.input, kValues);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, row.output);
  }
}

TEST(RenderPlaceholders, Failures) {
  struct Row {
    const char* input;
    const char* message;
  };
  const Row rows[] = {
      {"{{missing}}", "'missing' is not a declared variable, in '{{missing}}'"},
      {"{{Name}}", "'Name' is not a declared variable, in '{{Name}}'"},
      {"{{name|}}", "unknown encoding ''"},
      {"{{name|JSON}}", "unknown encoding 'JSON'"},
      {"{{name|json|yaml}}", "unknown encoding 'json|yaml'"},
      // The name is looked up before the encoding is tested.
      {"{{nope|bogus}}", "'nope' is not a declared variable, in '{{nope|bogus}}'"},
      {"head\r\nbody {{ name", "an unclosed '{{' in 'head'"},
      {"{{name}} and {{", "an unclosed '{{' in '{{name}} and {{'"},
      {"{{}}", "'' is not a declared variable, in '{{}}'"},
      {"{{ | json }}", "'' is not a declared variable, in '{{ | json }}'"},
      // Every "{{" opens, so a third brace belongs to the name.
      {"{{{name}}}", "'{name' is not a declared variable, in '{{{name}}}'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    auto result = render_placeholders(row.input, kValues);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), row.message);
  }
}

TEST(RenderPlaceholders, ReplacementsDrawOnTheBudget) {
  // The limit holds the bytes the replacements add, as written: literal text
  // is free, and an encoded value counts with its quotes and escapes.
  struct Row {
    const char* input;
    std::size_t fits;  // the smallest limit that renders the text
  };
  const Row rows[] = {
      {"no placeholders at all", 0},
      {"a long literal around {{name}} costs nothing", 4},
      {"{{name}}{{name}}", 8},
      {"{{count}} {{flag}}", 7},
      {"{{name|json}}", 6},
      // "say \"hi\"\n\\" quoted and escaped: 16 bytes for 10.
      {"{{quote | yaml}}", 16},
      {"{{control|json}}", 8},
      {"{{empty}}{{empty|json}}", 2},
  };
  ResolvedVariables values = kValues;
  values.emplace("control", std::string("\x01"));
  values.emplace("empty", std::string());
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    PlaceholderBudget exact{row.fits};
    auto rendered = render_placeholders(row.input, values, exact);
    ASSERT_TRUE(rendered.has_value()) << rendered.error();
    EXPECT_EQ(rendered, render_placeholders(row.input, values));
    EXPECT_EQ(exact.used, row.fits);
    if (row.fits == 0) continue;
    PlaceholderBudget short_by_one{row.fits - 1};
    auto refused = render_placeholders(row.input, values, short_by_one);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "placeholder output exceeds the limit of " + std::to_string(row.fits - 1) +
                                   " bytes, in " + quote_snippet(row.input));
  }
}

TEST(RenderPlaceholders, OneBudgetAcrossTexts) {
  PlaceholderBudget budget{10};
  EXPECT_EQ(render_placeholders("{{name}}/{{name}}", kValues, budget), "demo/demo");
  auto second = render_placeholders("first line\n{{flag}}", kValues, budget);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "placeholder output exceeds the limit of 10 bytes, in 'first line'");
  // The texts before the one that ran out keep what they took.
  EXPECT_EQ(budget.used, 8u);
}

TEST(RenderPlaceholders, TheBudgetIsTestedAfterTheNameAndTheEncoding) {
  // With nothing left, the first placeholder still reports its own fault.
  const std::pair<const char*, const char*> rows[] = {
      {"{{missing}}", "'missing' is not a declared variable, in '{{missing}}'"},
      {"{{name|JSON}}", "unknown encoding 'JSON'"},
      {"{{name}}{{", "placeholder output exceeds the limit of 0 bytes, in '{{name}}{{'"},
  };
  for (const auto& [input, message] : rows) {
    SCOPED_TRACE(input);
    PlaceholderBudget none{0};
    auto result = render_placeholders(input, kValues, none);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), message);
  }
}

TEST(QuoteSnippet, FirstLineCutToSixtyCharacters) {
  const std::string sixty(60, 'x');
  const std::string snow60 = [] {
    std::string s;
    for (int i = 0; i < 60; ++i) s += "\u2603";
    return s;
  }();
  struct Row {
    std::string input;
    std::string snippet;
  };
  const Row rows[] = {
      {"", "''"},
      {"\nsecond", "''"},
      {"one\ntwo", "'one'"},
      {"one\r\ntwo", "'one'"},
      {"one\r", "'one\r'"},
      {"a\rb\nc", "'a\rb'"},
      {sixty, "'" + sixty + "'"},
      {sixty + "y", "'" + sixty + "\u2026'"},
      {sixty + "\nmore", "'" + sixty + "'"},
      // Characters, not bytes: sixty three-byte characters fit whole.
      {snow60, "'" + snow60 + "'"},
      {snow60 + "\u2603", "'" + snow60 + "\u2026'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(quote_snippet(row.input), row.snippet);
  }
}

}  // namespace
}  // namespace templates
