/*
 * Checks resolve_variables, which turns supplied text values into typed values in manifest order.
 * Each variable is converted by its kind; a variable whose when names a value that is false, zero
 * or empty gets a zero value if it has nothing else. Defaults are rendered as placeholders against
 * the variables resolved before them, and they draw on one optional byte limit. Supplied names
 * that the manifest does not declare are refused only after every variable has resolved.
 */
#include "template/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace templates {
namespace {

TemplateVariable var(std::string name, VariableKind kind, std::optional<std::string> default_value = std::nullopt,
                     std::optional<std::string> when = std::nullopt, std::vector<std::string> choices = {}) {
  TemplateVariable v;
  v.name = std::move(name);
  v.type = kind;
  v.default_value = std::move(default_value);
  v.when = std::move(when);
  v.choices = std::move(choices);
  return v;
}

TemplateManifest manifest(std::vector<TemplateVariable> variables) {
  TemplateManifest m;
  m.variables = std::move(variables);
  return m;
}

// Resolves a one-variable manifest from a single supplied text. On failure it returns an empty
// VariableValue, since the EXPECT above has already marked the test as failed.
VariableValue resolve_one(const TemplateVariable& v, const std::string& supplied) {
  auto result = resolve_variables(manifest({v}), {{v.name, supplied}});
  EXPECT_TRUE(result.has_value()) << result.error();
  return result ? result->at(v.name) : VariableValue();
}

// Returns <resolved> on success, so that an unexpected pass fails the message comparison.
std::string failure(const TemplateManifest& m, const SuppliedValues& supplied) {
  auto result = resolve_variables(m, supplied);
  EXPECT_FALSE(result.has_value());
  return result ? std::string("<resolved>") : result.error();
}

TEST(ResolveVariables, ConvertsByKind) {
  const auto b = var("b", VariableKind::boolean);
  // Booleans accept only these nine spellings; the empty text reads as false.
  const std::pair<const char*, bool> booleans[] = {{"", false},      {"0", false},     {"no", false},
                                                   {"false", false}, {"False", false}, {"1", true},
                                                   {"yes", true},    {"true", true},   {"True", true}};
  for (const auto& [text, value] : booleans) {
    SCOPED_TRACE(text);
    EXPECT_EQ(resolve_one(b, text), VariableValue(value));
  }

  const auto i = var("i", VariableKind::integer);
  // A sign and leading zeros are accepted, -0 reads as 0, and the full int64 range fits.
  const std::pair<const char*, std::int64_t> integers[] = {
      {"+7", 7}, {"007", 7}, {"-0", 0}, {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN}};
  for (const auto& [text, value] : integers) {
    SCOPED_TRACE(text);
    EXPECT_EQ(resolve_one(i, text), VariableValue(value));
  }

  EXPECT_EQ(resolve_one(var("s", VariableKind::string), " as is "), VariableValue(std::string(" as is ")));
  EXPECT_EQ(resolve_one(var("c", VariableKind::choice, {}, {}, {"a", "b"}), "b"), VariableValue(std::string("b")));
}

TEST(ResolveVariables, RefusesTextsThatDoNotFitTheKind) {
  const auto b = var("b", VariableKind::boolean);
  for (const char* text : {"TRUE", "Yes", "on", " true", "2"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(failure(manifest({b}), {{"b", text}}), std::string("'") + text + "' is not a boolean for 'b'");
  }
  const auto i = var("i", VariableKind::integer);
  // Decimals, exponents, hex, blanks, a lone sign and anything one past either int64 bound are
  // refused with the text quoted as given.
  for (const char* text : {"", "-", "+", "1.0", "1e3", " 7", "7 ", "9223372036854775808", "-9223372036854775809",
                           "99999999999999999999", "0x10"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(failure(manifest({i}), {{"i", text}}), std::string("'") + text + "' is not an integer for 'i'");
  }
  const auto c = var("c", VariableKind::choice, {}, {}, {"a", "b", "c d"});
  // Choices match case by case, and the message lists them with ", " in declared order.
  EXPECT_EQ(failure(manifest({c}), {{"c", "A"}}), "'A' is not one of the choices for 'c': a, b, c d");
}

TEST(ResolveVariables, ActivityAndZeroValues) {
  const auto m = manifest({
      var("on", VariableKind::boolean),
      var("s", VariableKind::string, {}, "on"),
      var("c", VariableKind::choice, {}, "on", {"x"}),
      var("i", VariableKind::integer, {}, "on"),
      var("b", VariableKind::boolean, {}, "on"),
  });
  // With on false, each dependent variable takes its kind's zero value; a choice gets the empty
  // string even though it is not among its choices. Once on is true, the first one in declared
  // order that has no value, s, is reported.
  auto result = resolve_variables(m, {{"on", "false"}});
  ASSERT_TRUE(result.has_value()) << result.error();
  const ResolvedVariables expected = {
      {"on", false}, {"s", std::string()}, {"c", std::string()}, {"i", std::int64_t{0}}, {"b", false}};
  EXPECT_EQ(*result, expected);

  // Switched on, the same variables need values.
  EXPECT_EQ(failure(m, {{"on", "true"}}), "'s' has no value and no default");
  // An inactive variable still converts a supplied value or a default.
  EXPECT_EQ(failure(m, {{"on", "no"}, {"i", "x"}}), "'x' is not an integer for 'i'");
  EXPECT_EQ(failure(manifest({var("on", VariableKind::boolean), var("i", VariableKind::integer, "abc", "on")}),
                    {{"on", "0"}}),
            "'abc' is not an integer for 'i'");
}

TEST(ResolveVariables, ActivityFollowsTheResolvedValueOfAnyKind) {
  // Through the manifest checks a condition always names a boolean, but the
  // activity test itself reads any value: non-zero and non-empty count as on.
  const auto m = manifest({var("n", VariableKind::integer), var("t", VariableKind::string),
                           var("a", VariableKind::string, {}, "n"), var("b", VariableKind::string, {}, "t"),
                           var("z", VariableKind::string, {}, "undeclared")});
  // n equal to 3 counts as on, so a needs a value. With n at 0 and t empty, every condition is
  // off, and z, whose condition names no variable, also resolves as off to an empty string.
  EXPECT_EQ(failure(m, {{"n", "3"}, {"t", ""}}), "'a' has no value and no default");
  auto off = resolve_variables(m, {{"n", "0"}, {"t", ""}});
  ASSERT_TRUE(off.has_value()) << off.error();
  EXPECT_EQ(off->at("z"), VariableValue(std::string()));
  EXPECT_EQ(failure(m, {{"n", "0"}, {"t", "x"}}), "'b' has no value and no default");
}

TEST(ResolveVariables, DefaultsSeeOnlyEarlierVariables) {
  const auto m = manifest({
      var("name", VariableKind::string),
      var("quoted", VariableKind::string, "{{ name | json }}"),
      var("count", VariableKind::integer, "4{{name}}"),
  });
  // Rendering happens before conversion, so the default 4{{name}} with name 2 becomes the text 42
  // and then the integer 42. Because only earlier values are visible, a default that names a later
  // variable or itself fails.
  auto result = resolve_variables(m, {{"name", "2"}});
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->at("quoted"), VariableValue(std::string("\"2\"")));
  EXPECT_EQ(result->at("count"), VariableValue(std::int64_t{42}));

  EXPECT_EQ(failure(manifest({var("a", VariableKind::string, "{{b}}"), var("b", VariableKind::string, "x")}), {}),
            "'b' is not a declared variable, in '{{b}}'");
  EXPECT_EQ(failure(manifest({var("a", VariableKind::string, "{{a}}")}), {}),
            "'a' is not a declared variable, in '{{a}}'");
  // A supplied value is taken as it is, never rendered.
  auto raw = resolve_variables(manifest({var("a", VariableKind::string, "x")}), {{"a", "{{a}}"}});
  ASSERT_TRUE(raw.has_value());
  EXPECT_EQ(raw->at("a"), VariableValue(std::string("{{a}}")));
}

TEST(ResolveVariables, DefaultsShareOneBudget) {
  // Each default doubles the one before it: 4 + 8 bytes of replacements.
  const auto m = manifest({var("a", VariableKind::string, "ab"), var("b", VariableKind::string, "{{a}}{{a}}"),
                           var("c", VariableKind::string, "{{b}}{{b}}")});
  // b renders two copies of ab, taking 4 bytes, and c renders two copies of abab, taking 8, for a
  // total of 12. At 11 the limit fails on c's default. When c is supplied, only b renders, so a
  // limit of 4 is enough.
  auto fits = resolve_variables(m, {}, 12);
  ASSERT_TRUE(fits.has_value()) << fits.error();
  EXPECT_EQ(fits->at("c"), VariableValue(std::string("abababab")));
  EXPECT_EQ(resolve_variables(m, {}, 11).error(), "placeholder output exceeds the limit of 11 bytes, in '{{b}}{{b}}'");
  // A supplied value is not rendered, so it takes nothing.
  EXPECT_TRUE(resolve_variables(m, {{"c", "given"}}, 4).has_value());
}

TEST(ResolveVariables, UndeclaredSuppliedNames) {
  // The supplied list gives zz first, yet the message names aa. An empty manifest with no values
  // resolves to an empty map.
  EXPECT_EQ(failure(manifest({}), {{"zz", "1"}, {"aa", "2"}}), "'aa' is not declared by template.yaml");
  auto none = resolve_variables(manifest({}), {});
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  // A failure while resolving comes before the undeclared name.
  EXPECT_EQ(failure(manifest({var("a", VariableKind::boolean)}), {{"a", "x"}, {"b", "1"}}),
            "'x' is not a boolean for 'a'");
  // An inactive variable is still declared.
  EXPECT_TRUE(resolve_variables(manifest({var("on", VariableKind::boolean), var("s", VariableKind::string, {}, "on")}),
                                {{"on", "0"}, {"s", "given"}})
                  .has_value());
}

}  // namespace
}  // namespace templates
