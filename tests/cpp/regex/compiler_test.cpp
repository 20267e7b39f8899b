// The texts handed to RE2 in place of a pattern must fail exactly as the
// pattern does, fragment included: every row is compiled both ways.

#include "regex/compiler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using regex::Compiler;
using regex::CompileWork;
using regex::Failure;
using regex::GatePatternFlags;

// RE2 on the pattern itself, with the options of the check.
Failure plain(std::string_view pattern, const GatePatternFlags& flags, long long max_mem) {
  const std::string text = (flags.multi_line ? "(?m)" : "") + std::string(pattern);
  RE2::Options options = regex::gate_options(flags);
  options.set_max_mem(max_mem);
  const RE2 re(text, options);
  return {re.error_code(), re.error_arg()};
}

void expect_same_as_plain(std::string_view pattern, const GatePatternFlags& flags) {
  SCOPED_TRACE(std::string(pattern));
  CompileWork work;
  Compiler compiler(flags, work);
  EXPECT_EQ(compiler.parse(pattern), plain(pattern, flags, 3));
  const std::optional<Failure> compiled = compiler.run(pattern);
  ASSERT_TRUE(compiled.has_value());
  EXPECT_EQ(*compiled, plain(pattern, flags, regex::kMaxMem));
}

TEST(Compiler, StandInsFailAsThePattern) {
  const char* rows[] = {
      // Unclosed "[:" members, before and after the last ":]", and as a range end.
      "[[:",
      "[[:a",
      "[a[:b]",
      "[[:[:[:]",
      "[[:alpha:][:x]",
      "[[:x:]][[:y",
      "[a-[:]",
      "[--[:]",
      "x[[:][:]]",
      "[^[:z",
      "[][:]",
      "[\\[:]",
      "[:]",
      "(?m)[[:q",
      "[[:alpha:]\\pL[:",
      "[[:z:]a[:",
      // Unicode class escapes, bare and as members, valid and not.
      "\\pL",
      "\\pL*\\pL{3}",
      "[\\pL-!]",
      "[\\pL-\\d]",
      "[a-\\pL]",
      "[\\p{Greek}-]",
      "\\p{Greek}{2}{3}",
      "(\\pL{10}){200}",
      "\\pLx\\q",
      "\\pQ",
      "\\p{Klingon}\\pL",
      "\\p{Gre",
      "[\\p",
      "\\p",
      "\\PL\\P{^N}",
      "(?i)\\pL\\pN",
      "\\pL\\Q\\E*",
      "\\pL)",
      "(\\pL",
      "[\\pL",
      "a[\\pL\\q]",
      "[a-\\d]\\pL",
      "\\pL\xff",
      "\\p\xc3\xa9",
      "\\p{L}{1001}",
      "[\\pL]+?+",
  };
  for (const char* row : rows) {
    for (const GatePatternFlags flags : {GatePatternFlags{}, GatePatternFlags{true, true, false}}) {
      expect_same_as_plain(row, flags);
    }
  }
}

TEST(Compiler, StandInsFailAsGeneratedPatterns) {
  // Short patterns from the tokens where the stand-ins differ from the
  // pattern, and those that end or open a class member or a range.
  const std::vector<std::string> tokens = {"[",          "]",    ":",   "^",   "-",        "\\",        "a",  "(",
                                           ")",          "?",    "*",   "{",   "2",        "}",         "|",  "\\pL",
                                           "\\p{Greek}", "\\PN", "\\d", "\\Q", "\\E",      "[:alpha:]", "[:", ":]",
                                           "\\x{41}",    "\\1",  "\\0", "\\q", "\xc3\xa9", "!"};
  std::mt19937 random(20240601);
  for (int i = 0; i < 4000; ++i) {
    std::string pattern;
    for (int n = static_cast<int>(random() % 12); n > 0; --n) pattern += tokens[random() % tokens.size()];
    expect_same_as_plain(pattern, GatePatternFlags{});
  }
}

TEST(Compiler, BudgetRefusesBeforeParsing) {
  // Each \pL parses into a class of hundreds of ranges: two thousand of them
  // cost more to parse than twice the budget, even in an alternation that
  // would compile to one small class.
  const auto alternatives = [](int n) {
    std::string out = "\\pL";
    for (int i = 1; i < n; ++i) out += "|\\pL";
    return out;
  };
  CompileWork work;
  Compiler compiler(GatePatternFlags{}, work);
  EXPECT_FALSE(compiler.run(alternatives(2200)).has_value());
  ASSERT_TRUE(compiler.run(alternatives(2000)).has_value());
  // That one alone spent the budget: the next pattern is refused, however small.
  EXPECT_FALSE(compiler.run("a").has_value());
}

}  // namespace
