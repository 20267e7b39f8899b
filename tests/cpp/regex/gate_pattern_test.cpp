// The compile check of gate patterns: what compiles, the whole failure text
// of what does not (caret spans and reasons), the nesting limit, the program
// size limit, the switches, and the compile work that the patterns of one
// checker share.

#include "regex/gate_pattern.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <string>

namespace {

using regex::GatePatternFlags;

constexpr GatePatternFlags kNoFlags{};
constexpr GatePatternFlags kMultiLine{false, true, false};

std::string failure(std::string_view pattern, const GatePatternFlags& flags = kNoFlags) {
  const auto result = regex::check_gate_pattern(pattern, flags);
  return result ? std::string("(compiles)") : result.error();
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out.append(s);
  return out;
}

const std::string kRule(79, '~');
const std::string kTooLarge = "Compiled regex exceeds size limit of 10485760 bytes.";
const std::string kOverBudget = "Compiled gate regexes exceed total size limit of 10485760 bytes.";

TEST(GatePattern, Compiles) {
  for (const char* pattern : {"",
                              "abc",
                              "^a.*b$",
                              "(?P<name>x)",
                              "(?i)Hello|world",
                              "(?s:.)(?m:^)",
                              "(?U)a*",
                              "[]a]",
                              "[^]a]",
                              "[[:alpha:]_-]",
                              "\\pL\\p{Greek}\\P{^N}",
                              "\\x{10FFFF}\\x41\\101\\0",
                              "\\Q(*)\\E",
                              "a{1000}",
                              "a{,5}",
                              "x{",
                              "\\bword\\B",
                              "\\A\\z",
                              "(|)",
                              "\u65e5\u672c+",
                              "a\\/b"}) {
    EXPECT_EQ(failure(pattern), "(compiles)") << pattern;
  }
}

TEST(GatePattern, SyntaxFailureTexts) {
  struct Row {
    std::string pattern;
    std::string expected;
  };
  const Row rows[] = {
      // Groups: the opener of the innermost unclosed group, the stray ')'.
      {"a(b", "regex parse error:\n    a(b\n     ^\nerror: unclosed group"},
      {"(a(b)", "regex parse error:\n    (a(b)\n    ^\nerror: unclosed group"},
      {"x(?i:b", "regex parse error:\n    x(?i:b\n     ^^^^\nerror: unclosed group"},
      {"(?P<n>a", "regex parse error:\n    (?P<n>a\n    ^^^^^^\nerror: unclosed group"},
      {"(?", "regex parse error:\n    (?\n    ^^\nerror: unclosed group"},
      {"a)b)", "regex parse error:\n    a)b)\n     ^\nerror: unopened group"},
      {"[)]\\)\\Q)\\E)", "regex parse error:\n    [)]\\)\\Q)\\E)\n              ^\nerror: unopened group"},
      // Escapes; a harmless earlier copy of the fragment is skipped.
      {"a\\q", "regex parse error:\n    a\\q\n     ^^\nerror: unrecognized escape sequence"},
      {"\\\\q\\q", "regex parse error:\n    \\\\q\\q\n       ^^\nerror: unrecognized escape sequence"},
      {"ab\\", "regex parse error:\n    ab\\\n      ^\nerror: incomplete escape sequence at the end of the pattern"},
      {"\\x{110000}", "regex parse error:\n    \\x{110000}\n    ^^^^^^^^^\nerror: invalid hexadecimal escape"},
      {"a\\x{", "regex parse error:\n    a\\x{\n        ^\nerror: unexpected end of pattern"},
      {"(a)\\1", "regex parse error:\n    (a)\\1\n       ^^\nerror: backreferences are not supported"},
      {"(?P<n>a)(?P=n)",
       "regex parse error:\n    (?P<n>a)(?P=n)\n            ^^^^\nerror: backreferences are not supported"},
      // Look-around and group syntax.
      {"a(?=x)",
       "regex parse error:\n    a(?=x)\n     ^^^\nerror: look-around, including look-ahead and look-behind, is not "
       "supported"},
      {"(?<!x)",
       "regex parse error:\n    (?<!x)\n    ^^^^\nerror: look-around, including look-ahead and look-behind, is not "
       "supported"},
      {"(?<n>x)", "regex parse error:\n    (?<n>x)\n    ^^^\nerror: named groups must be written (?P<name>...)"},
      {"(?P<>x)", "regex parse error:\n    (?P<>x)\n    ^^^^^\nerror: empty capture group name"},
      {"(?P<a-b>x)", "regex parse error:\n    (?P<a-b>x)\n    ^^^^^^^^\nerror: invalid capture group name"},
      {"(?P<n", "regex parse error:\n    (?P<n\n    ^^^^^\nerror: unclosed capture group name"},
      {"(?ix)", "regex parse error:\n    (?ix)\n       ^\nerror: unrecognized flag"},
      {"(?i-)", "regex parse error:\n    (?i-)\n    ^^^^^\nerror: invalid flag negation"},
      {"(?i", "regex parse error:\n    (?i\n    ^^^\nerror: unclosed flag group"},
      // Repetition.
      {"*a", "regex parse error:\n    *a\n    ^\nerror: repetition operator missing expression"},
      {"a|{2}", "regex parse error:\n    a|{2}\n      ^^^\nerror: repetition operator missing expression"},
      {"a**", "regex parse error:\n    a**\n      ^\nerror: repetition operator directly after another repetition"},
      {".{1000}{1000}",
       "regex parse error:\n    .{1000}{1000}\n           ^^^^^^\nerror: repetition operator directly after another "
       "repetition"},
      {"a*?+", "regex parse error:\n    a*?+\n       ^\nerror: repetition operator directly after another repetition"},
      {"a{2,1}",
       "regex parse error:\n    a{2,1}\n     ^^^^^\nerror: invalid repetition range, the minimum is greater than the "
       "maximum"},
      {"a{1001}", "regex parse error:\n    a{1001}\n     ^^^^^^\nerror: repetition count exceeds the limit of 1000"},
      {"((a{100}){100}){100}",
       "regex parse error:\n    ((a{100}){100}){100}\n             ^^^^^\nerror: nested repetition counts exceed the "
       "limit of 1000"},
      // Classes.
      {"x[ab", "regex parse error:\n    x[ab\n     ^\nerror: unclosed character class"},
      {"x[z-a]", "regex parse error:\n    x[z-a]\n      ^^^\nerror: invalid character class range"},
      {"[a-\\d]", "regex parse error:\n    [a-\\d]\n       ^^\nerror: invalid character class range"},
      {"[[:foo:]]", "regex parse error:\n    [[:foo:]]\n     ^^^^^^^\nerror: unrecognized POSIX character class"},
      {"\\p{Klingon}",
       "regex parse error:\n    \\p{Klingon}\n    ^^^^^^^^^^^\nerror: unrecognized Unicode character class"},
      // Columns count characters, not bytes.
      {"\u00e9\u65e5(?=x)",
       "regex parse error:\n    \u00e9\u65e5(?=x)\n      ^^^\nerror: look-around, including look-ahead and "
       "look-behind, is not supported"},
      // A line feed in the pattern: numbered lines between rules, no carets.
      {"a(\nb", "regex parse error:\n" + kRule + "\n1: a(\n2: b\n" + kRule + "\nerror: unclosed group"},
      {"a\r\n(?=b)\n", "regex parse error:\n" + kRule + "\n1: a\n2: (?=b)\n" + kRule +
                           "\nerror: look-around, including look-ahead and look-behind, is not supported"},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10)",
       "regex parse error:\n" + kRule + "\n 1: 1\n 2: 2\n 3: 3\n 4: 4\n 5: 5\n 6: 6\n 7: 7\n 8: 8\n 9: 9\n10: 10)\n" +
           kRule + "\nerror: unopened group"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pattern);
    EXPECT_EQ(failure(row.pattern), row.expected);
  }
}

TEST(GatePattern, MultiLineSwitchKeepsPositions) {
  // The switch is set by a flag group in front of the pattern; positions
  // must still be those of the pattern as written.
  EXPECT_EQ(failure("^a$", kMultiLine), "(compiles)");
  EXPECT_EQ(failure("*", kMultiLine),
            "regex parse error:\n    *\n    ^\nerror: repetition operator missing expression");
  EXPECT_EQ(failure("a)", kMultiLine), "regex parse error:\n    a)\n     ^\nerror: unopened group");
  EXPECT_EQ(failure("(a", kMultiLine), "regex parse error:\n    (a\n    ^\nerror: unclosed group");
  EXPECT_EQ(failure("[a", kMultiLine), "regex parse error:\n    [a\n    ^\nerror: unclosed character class");
  EXPECT_EQ(failure("a\\q", kMultiLine), "regex parse error:\n    a\\q\n     ^^\nerror: unrecognized escape sequence");
}

TEST(GatePattern, NestingLimit) {
  const std::string error = "\nerror: group nesting exceeds the limit of 250";
  EXPECT_EQ(failure(repeat("(", 250) + "x" + repeat(")", 250)), "(compiles)");
  EXPECT_EQ(failure(repeat("(?:", 249) + "(?P<n>x)" + repeat(")", 249)), "(compiles)");
  // Flag settings, escaped parentheses, classes and \Q...\E open no level.
  EXPECT_EQ(failure(repeat("(?i)", 300) + repeat("(", 250) + "[(]\\(\\Q(\\E" + repeat(")", 250)), "(compiles)");
  // Side by side groups do not add up.
  EXPECT_EQ(failure(repeat(repeat("(", 200) + repeat(")", 200), 3)), "(compiles)");

  const std::string deep = repeat("(", 251) + "x" + repeat(")", 251);
  EXPECT_EQ(failure(deep), "regex parse error:\n    " + deep + "\n    " + std::string(250, ' ') + "^" + error);
  const std::string named = repeat("a", 1) + repeat("(?:", 250) + "(?P<n>x)" + repeat(")", 251);
  EXPECT_EQ(failure(named),
            "regex parse error:\n    " + named + "\n    " + std::string(1 + 3 * 250, ' ') + "^^^^^^" + error);
  // Unclosed groups past the limit fail on the limit, not at the end.
  const std::string unclosed = repeat("(", 300);
  EXPECT_EQ(failure(unclosed), "regex parse error:\n    " + unclosed + "\n    " + std::string(250, ' ') + "^" + error);
  // A failure before the group past the limit comes first; one after it does not.
  const std::string early = repeat("\\q", 1) + deep;
  EXPECT_EQ(failure(early), "regex parse error:\n    " + early + "\n    ^^\nerror: unrecognized escape sequence");
  const std::string late = deep + "\\q";
  EXPECT_EQ(failure(late), "regex parse error:\n    " + late + "\n    " + std::string(250, ' ') + "^" + error);
}

TEST(GatePattern, ProgramSizeLimit) {
  const std::string too_large = "Compiled regex exceeds size limit of 10485760 bytes.";
  EXPECT_EQ(failure("\\pL{1000}"), too_large);
  EXPECT_EQ(failure("(\\pL{100}){10}"), too_large);
  EXPECT_EQ(failure(repeat("\\pL{100}", 20)), too_large);
  EXPECT_EQ(failure("\\pL{800}"), "(compiles)");
}

TEST(GatePattern, SwitchesReachTheCompiler) {
  // Patterns just around the size limit, where the switches change the
  // program: folding case makes each k three-way, dot-matches-newline makes
  // the dot smaller.
  const std::string ks = "\\pL{800}" + repeat("k{1000}", 30);
  EXPECT_EQ(failure(ks), "(compiles)");
  EXPECT_EQ(failure(ks, GatePatternFlags{true, false, false}), "Compiled regex exceeds size limit of 10485760 bytes.");
  const std::string dots = "\\pL{800}" + repeat(".{1000}", 6);
  EXPECT_EQ(failure(dots), "Compiled regex exceeds size limit of 10485760 bytes.");
  EXPECT_EQ(failure(dots, GatePatternFlags{false, false, true}), "(compiles)");
}

TEST(GatePattern, UnclosedPosixMembersInALongClass) {
  // No ":]" follows any of these "[:": each is the members '[' and ':'.
  const std::string members = repeat("[:", 100000);
  EXPECT_EQ(failure("[" + members), "regex parse error:\n    [" + members + "\n    ^\nerror: unclosed character class");
  EXPECT_EQ(failure("[" + members + "a]"), "(compiles)");
  EXPECT_EQ(failure("[[:alpha:]" + members + "a]"), "(compiles)");
  EXPECT_EQ(failure("[[:alpha:]" + members),
            "regex parse error:\n    [[:alpha:]" + members + "\n    ^\nerror: unclosed character class");
}

TEST(GatePattern, CertainlyTooLargeIsNotParsed) {
  // Each bare \pL adds over a thousand instructions; parsing 100000 of them
  // would build as many classes of hundreds of ranges.
  const std::string letters = repeat("\\pL", 100000);
  const std::string at_end(letters.size(), ' ');
  EXPECT_EQ(failure(letters), kTooLarge);
  EXPECT_EQ(failure("(?:" + letters + "){2}", GatePatternFlags{true, true, false}), kTooLarge);
  // A failure to parse still comes first.
  EXPECT_EQ(failure(letters + "\\q"),
            "regex parse error:\n    " + letters + "\\q\n    " + at_end + "^^\nerror: unrecognized escape sequence");
  EXPECT_EQ(failure(letters + "(a"),
            "regex parse error:\n    " + letters + "(a\n    " + at_end + "^\nerror: unclosed group");
  // In an alternation, under an optional repetition or in brackets copies
  // may merge or drop out, so nothing is certain; parsing that many costs
  // too much, but what fails to parse still fails so.
  EXPECT_EQ(failure(letters + "|a"), kOverBudget);
  EXPECT_EQ(failure("(?:" + letters + ")?"), kOverBudget);
  EXPECT_EQ(failure("[" + letters + "]"), kOverBudget);
  EXPECT_EQ(failure("[" + letters), "regex parse error:\n    [" + letters + "\n    ^\nerror: unclosed character class");
  EXPECT_EQ(failure(letters + "|*"), "regex parse error:\n    " + letters + "|*\n     " + at_end +
                                         "^\nerror: repetition operator missing expression");
}

TEST(GatePattern, SizeLimitAtTheEdgeOfTheLowerBound) {
  // Patterns just past the number of copies where the lower bound of the
  // program passes the limit, and just before it, fail as RE2 fails them;
  // the largest that RE2 compiles still compiles.
  const auto plain = [](const std::string& pattern) {
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(regex::kGateProgramLimit * 3 / 2);
    const RE2 re(pattern, options);
    return re.error_code() == RE2::NoError ? std::string("(compiles)") : re.error();
  };
  for (const std::string& pattern :
       {repeat("\\pL", 1102), repeat("\\pL", 1103), repeat("\\p{Greek}{10}", 2259), repeat("\\p{Greek}{10}", 2260)}) {
    SCOPED_TRACE(pattern.substr(0, 20));
    EXPECT_EQ(plain(pattern), "pattern too large - compile failed");
    EXPECT_EQ(failure(pattern), kTooLarge);
  }
  EXPECT_EQ(failure(repeat("\\pL", 840)), "(compiles)");
  EXPECT_EQ(failure(repeat("\\p{Greek}{10}", 1200)), "(compiles)");
}

TEST(GatePattern, ChecksOfOneCheckerShareOneBudget) {
  regex::GatePatternChecker checker;
  const auto check = [&checker](const std::string& pattern) {
    const auto result = checker.check(pattern, kNoFlags);
    return result ? std::string("(compiles)") : result.error();
  };
  // RE2 merges the classes of an alternation, so only a compile tells how
  // large this is: some 1200000 instructions, most of the budget.
  const std::string heavy = "(?:\\pL|\\pN|\\p{Greek}|\\p{Latin}){700}";
  // A pattern met again costs nothing more.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(check(heavy), "(compiles)");
  // A second one is left to the budget, which cannot pay for it.
  EXPECT_EQ(check(heavy + "b"), kOverBudget);
  // What its bounds settle needs no budget, however large.
  EXPECT_EQ(check("\\pL{500}"), "(compiles)");
  EXPECT_EQ(check(repeat("a{1000}", 1200)), "(compiles)");
  EXPECT_EQ(check("b"), "(compiles)");
  EXPECT_EQ(check(heavy), "(compiles)");
  // Another checker has a budget of its own.
  regex::GatePatternChecker other;
  EXPECT_TRUE(other.check(heavy + "b", kNoFlags).has_value());
}

TEST(GatePattern, EveryPatternThatFailsAloneFailsSoInAnyMix) {
  regex::GatePatternChecker checker;
  const auto check = [&checker](const std::string& pattern) {
    const auto result = checker.check(pattern, kNoFlags);
    return result ? std::string("(compiles)") : result.error();
  };
  // Each copy of \\pL adds some 1560 instructions: a thousand are certain
  // to pass the limit, without a compile.
  EXPECT_EQ(check("\\pL{1000}"), kTooLarge);
  EXPECT_EQ(check("\\pL{1000}"), kTooLarge);
  EXPECT_EQ(check("a"), "(compiles)");
  EXPECT_EQ(check("\\pL+"), "(compiles)");
  EXPECT_EQ(check("\\pL{300}"), "(compiles)");
  // Those certain to be too large, and those that fail to parse, keep their
  // own failure whatever was spent before.
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(check(repeat("\\pL", 2000) + std::to_string(i)), kTooLarge);
    EXPECT_EQ(check("(" + std::to_string(i)),
              "regex parse error:\n    (" + std::to_string(i) + "\n    ^\nerror: unclosed group");
    EXPECT_EQ(check("a{1001}" + std::to_string(i)).substr(0, 22), "regex parse error:\n   ");
  }
  EXPECT_EQ(check("\\p{Greek}+"), "(compiles)");
  // Only a pattern that parses and that only a compile can tell is left to
  // the budget. RE2 merges the alternation and builds up to the limit
  // before it refuses the first of these; after it the budget cannot find
  // that out again.
  EXPECT_EQ(check("(?:\\pL|x){1000}0"), kTooLarge);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(check("(?:\\pL|x){1000}" + std::to_string(i)), kOverBudget);
  EXPECT_EQ(check("\\p{L}+"), "(compiles)");
  EXPECT_EQ(check("[\\p{L}\\p{N} ._-]{1,255}"), "(compiles)");
  EXPECT_EQ(check("\\p{Cyrillic}+"), "(compiles)");
  EXPECT_EQ(check("(?i)^(error|fail(ed|ure)?):\\s+\\w+$"), "(compiles)");
  EXPECT_EQ(check(repeat("plain text ", 1000)), "(compiles)");
  EXPECT_EQ(check("\\pL+"), "(compiles)");
  // Alone, it gets its own verdict.
  regex::GatePatternChecker alone;
  EXPECT_EQ(alone.check("(?:\\pL|x){1000}0", kNoFlags).error(), kTooLarge);
  // In either order with a plain pattern, the failure is the pattern's own.
  for (const bool plain_first : {true, false}) {
    regex::GatePatternChecker mix;
    if (plain_first) {
      EXPECT_TRUE(mix.check("a", kNoFlags).has_value());
    }
    EXPECT_EQ(mix.check("\\pL{1000}", kNoFlags).error(), kTooLarge);
    if (!plain_first) {
      EXPECT_TRUE(mix.check("a", kNoFlags).has_value());
    }
  }
}

TEST(GatePattern, CaseFoldedClassesAreMeasuredOnce) {
  // A hundred folded classes of long ranges: RE2 folds each range while it
  // parses, so the check parses without folding and measures the class
  // once; a thousand distinct patterns of them compile.
  regex::GatePatternChecker checker;
  const std::string classes = repeat("[A-\xd4\xaf]", 100);
  for (int i = 0; i < 1000; ++i) {
    EXPECT_TRUE(checker.check(classes + std::to_string(i), GatePatternFlags{true, false, false}).has_value()) << i;
  }
  EXPECT_EQ(checker.check(classes + "\\q", GatePatternFlags{true, false, false}).error().substr(0, 18),
            "regex parse error:");
}

TEST(GatePattern, BadBytesNeverCrash) {
  EXPECT_EQ(failure("a\xff"), "regex parse error:\n    a\xff\n     ^\nerror: invalid UTF-8");
  EXPECT_EQ(failure("\\q\xff"), "regex parse error:\n    \\q\xff\n    ^^\nerror: unrecognized escape sequence");
  EXPECT_EQ(failure(std::string("a\0b", 3)), "(compiles)");
}

}  // namespace
