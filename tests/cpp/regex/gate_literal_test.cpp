// Which texts are /pattern/flags literals, their parts, and the flags.

#include "regex/gate_literal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using regex::GateFlagsProblem;

// The pattern runs from just after the leading slash to the last slash, so a slash inside it stays
// in the pattern: "/a/b/i" gives "a/b" with flags "i", and "///" gives "/".
TEST(GateLiteral, SplitsAtTheFirstAndLastSlash) {
  struct Row {
    std::string_view text;
    // No value means the text is no literal: text that does not start with a slash, a leading
    // space included, or that has no second slash.
    std::optional<std::pair<std::string_view, std::string_view>> parts;
  };
  const Row rows[] = {
      {"/abc/", {{"abc", ""}}}, {"/abc/imsu", {{"abc", "imsu"}}}, {"//", {{"", ""}}},  {"/a/b/i", {{"a/b", "i"}}},
      {"///", {{"/", ""}}},     {"/abc", std::nullopt},           {"/", std::nullopt}, {"", std::nullopt},
      {"abc/", std::nullopt},   {" /a/", std::nullopt},
  };
  for (const Row& row : rows) {
    const auto got = regex::split_gate_literal(row.text);
    ASSERT_EQ(got.has_value(), row.parts.has_value()) << row.text;
    if (!got) continue;
    EXPECT_EQ(got->pattern, row.parts->first) << row.text;
    EXPECT_EQ(got->flags, row.parts->second) << row.text;
  }
}

// "xii" is refused as unsupported, not as a duplicate, because strangers are looked for before
// repeats.
TEST(GateLiteral, FlagsAreTestedForStrangersBeforeRepeats) {
  const std::pair<std::string_view, GateFlagsProblem> refused[] = {
      {"x", GateFlagsProblem::unsupported},   {"gg", GateFlagsProblem::unsupported},
      {"xii", GateFlagsProblem::unsupported}, {"I", GateFlagsProblem::unsupported},
      {"ii", GateFlagsProblem::duplicate},    {"msm", GateFlagsProblem::duplicate},
      {"uu", GateFlagsProblem::duplicate},
  };
  // Each row must fail with exactly its problem; an upper-case "I" counts as a stranger, not as i.
  for (const auto& [flags, problem] : refused) {
    const auto got = regex::read_gate_flags(flags);
    ASSERT_FALSE(got) << flags;
    EXPECT_EQ(got.error(), problem) << flags;
  }
}

TEST(GateLiteral, FlagsSetTheirSwitches) {
  // "u" is accepted yet turns on none of the three switches.
  const auto none = regex::read_gate_flags("u");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->case_insensitive || none->multi_line || none->dot_matches_new_line);
  const auto iu = regex::read_gate_flags("iu");
  ASSERT_TRUE(iu);
  EXPECT_TRUE(iu->case_insensitive);
  EXPECT_FALSE(iu->multi_line || iu->dot_matches_new_line);
  // The order of the flags does not matter: "smi" sets all three.
  const auto all = regex::read_gate_flags("smi");
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->case_insensitive && all->multi_line && all->dot_matches_new_line);
}

}  // namespace
