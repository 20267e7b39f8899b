// The texts handed to RE2 in place of a pattern must fail exactly as the
// pattern does, fragment included: every row is compiled both ways.

#include "regex/compiler.h"

#include <gtest/gtest.h>

#include <optional>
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

// RE2's constructor parses, and with no memory for a program fails only
// after a parse that succeeded.
Failure plain_parse(std::string_view pattern, const GatePatternFlags& flags) {
  Failure failure = plain(pattern, flags, 3);
  if (failure.code == RE2::ErrorPatternTooLarge) failure = {};
  return failure;
}

void expect_same_as_plain(std::string_view pattern, const GatePatternFlags& flags) {
  SCOPED_TRACE(std::string(pattern));
  CompileWork work;
  Compiler compiler(flags, work);
  EXPECT_EQ(compiler.parse(pattern), plain_parse(pattern, flags));
  EXPECT_EQ(compiler.compile(pattern), plain(pattern, flags, regex::kMaxMem));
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

// Patterns made of tokens that fold case, set and clear the switch in flag
// groups, and hold classes of long ranges.
std::string generated(std::mt19937& random, const std::vector<std::string>& tokens, int most) {
  std::string pattern;
  for (int n = static_cast<int>(random() % most); n > 0; --n) pattern += tokens[random() % tokens.size()];
  return pattern;
}

TEST(Compiler, ParsesAlikeWithoutCaseFolding) {
  const std::vector<std::string> tokens = {"(?i)", "(?i:", "(?-i)", "(?mi", "(?i-", "(?P<i>", "(?is)", ")", "i",
                                           "[A-\\x{52F}]", "[k-\\x{212A}]", "\\pL", "[", "]", "-", "s", "(", "|",
                                           "*", "{2}", "\\", "\\q", "(?", ":", "(?si:", "\xd4\xaf"};
  std::mt19937 random(20261216);
  for (int i = 0; i < 4000; ++i) {
    const std::string pattern = generated(random, tokens, 8);
    SCOPED_TRACE(pattern);
    const std::string unfolded = regex::without_case_folding(pattern);
    ASSERT_EQ(unfolded.size(), pattern.size());
    for (const bool fold : {false, true}) {
      CompileWork work;
      GatePatternFlags flags;
      flags.case_insensitive = fold;
      Compiler compiler(flags, work);
      const Failure ours = compiler.parse(unfolded);
      const Failure theirs = plain_parse(pattern, flags);
      EXPECT_EQ(ours.code, theirs.code);
      // The fragment stands where RE2's does; its flags may read 's'.
      EXPECT_EQ(ours.arg.size(), theirs.arg.size());
    }
  }
}

// The max_mem with which RE2 has room for exactly this many instructions.
long long max_mem_for_exactly(std::uint64_t instructions) {
  return static_cast<long long>((8 * instructions + 440) * 3 / 2);
}

TEST(Compiler, MostInstructionsBoundRE2) {
  // RE2 refuses a program one instruction past its room: the bound of a
  // literal is at least its program.
  for (const std::size_t n : {1u, 100u, 5000u}) {
    const std::string text(n, 'a');
    CompileWork work;
    Compiler compiler(GatePatternFlags{}, work);
    const std::uint64_t most = compiler.most_instructions(text, true);
    RE2::Options options = regex::gate_options({});
    options.set_max_mem(max_mem_for_exactly(most));
    EXPECT_TRUE(RE2(text, options).ok()) << n;
    options.set_max_mem(max_mem_for_exactly(n + 2));
    EXPECT_FALSE(RE2(text, options).ok()) << n;
  }
  const std::vector<std::string> tokens = {
      "a",           "\\xe9",       "\\x{10FFFF}", "k",        "\xc3\xa9", ".",      "\\d",
      "\\W",         "\\b",         "^",           "$",        "\\pL",     "\\p{Greek}", "\\PN",
      "[a-z]",       "[^a]",        "[\\pL\\d_-]", "[[:alpha:]]", "[A-\\x{52F}]", "[\\x{80}-\\x{10FFFF}]", "(",
      "(?:",         "(?i)",        "(?i:",        "(?-i)",    ")",        "|",      "*",
      "+",           "?",           "{3}",         "{2,5}",    "{4,}",     "{0,9}",  "*?",
      "{0}",         "\\Qab\\E",    "(?s)",        "\\C",      "[^\\pL]",  "[k-\\x{212A}]"};
  std::mt19937 random(42);
  int checked = 0;
  // The classes are measured once for a run of patterns, as in one call.
  std::optional<CompileWork> work;
  for (int i = 0; i < 3000; ++i) {
    if (i % 100 == 0) work.emplace();
    const std::string pattern = generated(random, tokens, 14);
    for (const bool fold : {false, true}) {
      GatePatternFlags flags;
      flags.case_insensitive = fold;
      Compiler compiler(flags, *work);
      if (compiler.parse(pattern).code != RE2::NoError) continue;
      const std::uint64_t most = compiler.most_instructions(pattern, true);
      if (most > regex::kMaxInstructions) continue;
      RE2::Options options = regex::gate_options(flags);
      options.set_max_mem(max_mem_for_exactly(most));
      EXPECT_EQ(RE2(pattern, options).error_code(), RE2::NoError) << pattern << " folded " << fold << " most " << most;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

TEST(Compiler, MostInstructionsSettleRealPatterns) {
  // Patterns a Recipe holds are settled by their bounds, without a compile.
  const char* rows[] = {
      "^title: [\\p{L}\\p{N} ._-]{1,255}$",
      "refund-[\\p{L}\\p{N}]{1,30}",
      "\\brefund\\s+\\p{L}+",
      "\\b(refund|shipping)\\w*\\b",
      "\\brefund\\b.{0,40}\\b(today|now|asap)\\b",
      "\\pL{500}",
  };
  for (const char* row : rows) {
    for (const bool fold : {false, true}) {
      GatePatternFlags flags;
      flags.case_insensitive = fold;
      CompileWork work;
      Compiler compiler(flags, work);
      EXPECT_LE(compiler.most_instructions(row, true), regex::kMaxInstructions) << row;
    }
  }
}

}  // namespace
