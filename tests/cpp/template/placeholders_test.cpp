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
