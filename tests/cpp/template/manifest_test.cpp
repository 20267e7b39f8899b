/*
 * Checks the manifest reader and the JSON helpers for variables. parse_template_manifest turns
 * YAML text into a TemplateManifest, which is compared field by field.
 * write_template_variable_json writes one variable back out. The two JSON readers fill keyed maps,
 * and the failure table pins the exact line-and-column message that each reader gives for the same
 * bad input.
 */
#include "template/manifest.h"

#include <gtest/gtest.h>

#include <string>

namespace templates {
namespace {

// The second variable takes its type and default through a merge key from the anchored defaults
// mapping. Keys with no record field, such as extra, are dropped, and slug, which has no type,
// reads as a string.
const char kManifest[] = R"(version: 1
name: Starter
defaults: &flag {type: boolean, default: 'yes', prompt: Tests?}
variables:
  - name: slug
    default: "{{ other }}"
    extra: {nested: [1, 2, {deep: x}]}
  - <<: *flag
    name: tests
    prompt: Run tests?
  - name: runner
    type: choice
    choices: [jest, "vitest"]
    when: tests
)";

TEST(ParseTemplateManifest, ReadsTheRecords) {
  auto manifest = parse_template_manifest(kManifest);
  ASSERT_TRUE(manifest.has_value()) << manifest.error();
  TemplateManifest expected;
  expected.name = "Starter";
  expected.variables = {
      {"slug", VariableKind::string, "{{ other }}", std::nullopt, {}, std::nullopt},
      // Keys given in the mapping itself win over merged ones.
      {"tests", VariableKind::boolean, "yes", "Run tests?", {}, std::nullopt},
      {"runner", VariableKind::choice, std::nullopt, std::nullopt, {"jest", "vitest"}, "tests"},
  };
  EXPECT_EQ(*manifest, expected);

  std::string out;
  // Unset optional fields come out as null, and keys follow the fixed order name, type, default,
  // prompt, choices, when.
  write_template_variable_json(out, manifest->variables[2]);
  EXPECT_EQ(out, R"({"name":"runner","type":"choice","default":null,"prompt":null,)"
                 R"("choices":["jest","vitest"],"when":"tests"})");
}

TEST(VariablesJson, ReadAndWriteRoundTrip) {
  // Of the two s keys the last one wins, so the escaped value never reaches the output; the writer
  // then lists the keys sorted and keeps each value's JSON type.
  auto values = read_resolved_variables_json(R"({"s":"a\"b","b":true,"i":-5,"s":"last"})");
  ASSERT_TRUE(values.has_value()) << values.error();
  std::string out;
  write_resolved_variables_json(out, *values);
  EXPECT_EQ(out, R"({"b":true,"i":-5,"s":"last"})");

  auto supplied = read_supplied_values_json(R"({"b":"1","a":"\u00e9"})");
  ASSERT_TRUE(supplied.has_value()) << supplied.error();
  EXPECT_EQ(*supplied, (SuppliedValues{{"a", "\u00e9"}, {"b", "1"}}));
}

TEST(VariablesJson, Failures) {
  struct Row {
    const char* input;
    const char* resolved;
    const char* supplied;
  };
  // The syntax messages match, but type mismatches differ: the supplied reader wants only strings,
  // so it stops at 1e2 at column 3 and at the nested map at column 5, before the resolved reader
  // reaches column 4 or the bad bracket at column 12.
  const Row rows[] = {
      {"", "EOF while parsing a value at line 1 column 0", "EOF while parsing a value at line 1 column 0"},
      {"[]", "invalid type: sequence, expected a map at line 1 column 0",
       "invalid type: sequence, expected a map at line 1 column 0"},
      {"{\"a\":\n1e2}", "data did not match any variant of untagged enum VariableValue at line 2 column 4",
       "invalid type: floating point `100.0`, expected a string at line 2 column 3"},
      {R"({"a":{"b":[}})", "expected value at line 1 column 12",
       "invalid type: map, expected a string at line 1 column 5"},
      {R"({"a":"x"})", nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    auto resolved = read_resolved_variables_json(row.input);
    auto supplied = read_supplied_values_json(row.input);
    if (row.resolved == nullptr) {
      EXPECT_TRUE(resolved.has_value() && supplied.has_value());
      continue;
    }
    ASSERT_FALSE(resolved.has_value());
    ASSERT_FALSE(supplied.has_value());
    EXPECT_EQ(resolved.error(), row.resolved);
    EXPECT_EQ(supplied.error(), row.supplied);
  }
}

}  // namespace
}  // namespace templates
namespace templates {
namespace {

// n starts at 0, so the empty text is tried as well; a prefix that parses passes with no further
// check.
TEST(ParseTemplateManifest, EveryPrefixOfAManifestEndsInAValueOrAMessage) {
  // Truncated texts reach every reader path that fails part-way.
  const std::string text = kManifest;
  for (std::size_t n = 0; n <= text.size(); ++n) {
    auto manifest = parse_template_manifest(std::string_view(text).substr(0, n));
    if (!manifest) {
      EXPECT_FALSE(manifest.error().empty());
    }
  }
}

}  // namespace
}  // namespace templates
