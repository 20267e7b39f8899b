// Resource patterns (validation, expansion, globbing), the pnpm form of
// packageManager and the normalization of MCP server ids.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <set>

#include "check/package.h"
#include "check/resource_patterns.h"
#include "check/server_id.h"

namespace check {
namespace {

TEST(GlobMatchSegment, Rows) {
  struct Row {
    const char* pattern;
    const char* segment;
    bool match;
  };
  const Row rows[] = {
      {"*", "", true},
      {"*", "abc", true},
      {"a*c", "abbbc", true},
      {"a*c", "abcb", false},
      {"a?c", "abc", true},
      {"a?c",
       "a\xc3\xa9"
       "c",
       false},  // one '?' is one byte, not one character
      {"a??c",
       "a\xc3\xa9"
       "c",
       true},
      {"*.yaml", "a.yaml", true},
      {"*.yaml", "a.yml", false},
      {"A*", "abc", false},
      {"a**b", "axyzb", true},  // two asterisks inside a segment act as one
      {"a*", "", false},
      {"a**", "a", true},
      // A pattern '*' facing a path '*' is a plain match first, and no
      // wildcard is left to backtrack to.
      {"*a", "*ba", false},
      {"*a", "ba", true},
      {"x*a", "x*ba", false},
      {"x*a", "xba", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + row.segment);
    EXPECT_EQ(glob_match_segment(row.pattern, row.segment), row.match);
  }
}

// Every pattern over {a, b, *, ?} and every segment over {a, b, *} up to five
// bytes: the one-pass match gives what the byte walk gives, including where a
// '*' of the segment meets a '*' of the pattern.
TEST(GlobMatchSegment, AgreesWithTheByteWalk) {
  auto all_texts = [](std::string_view alphabet, std::size_t max_length) {
    std::vector<std::string> out{""};
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (out[i].size() == max_length) continue;
      for (char c : alphabet) out.push_back(out[i] + c);
    }
    return out;
  };
  const auto patterns = all_texts("ab*?", 5);
  const auto segments = all_texts("ab*", 5);
  for (const auto& pattern : patterns) {
    for (const auto& segment : segments) {
      ASSERT_EQ(glob_match_segment(pattern, segment), glob_match_segment_by_walk(pattern, segment))
          << pattern << " ~ " << segment;
    }
  }
}

TEST(GlobMatchSegment, LongPiecesAndRepeats) {
  const std::string as(3000, 'a');
  const struct {
    std::string pattern;
    std::string segment;
    bool match;
  } rows[] = {
      {"*" + as + "b*", as + as, false},
      {"*" + as + "b*", as + as + "b", true},
      {"*" + as + "*", "x" + as + "y", true},
      {"*a" + as + "*", as, false},
      {as + "*" + as, as + as, true},
      {as + "*" + as, as + as.substr(1), false},  // the head and the tail may not overlap
      {"*ab*ab*", "abab", true},
      {"*ab*ab*", "aba", false},
      {"*a?a*", std::string(500, 'a'), true},
      {"*a?b*", std::string(500, 'a'), false},
      // Long pieces with '?', and segments holding '*' (which a pattern '*'
      // matches plainly when it faces one).
      {"*" + as + "?b*", as + as, false},
      {"*" + as + "?b*", as + "xb" + as, true},
      {"*" + as + "b*", "x" + as + as + "*", false},
      {"*" + as + "b*", "x" + as + "*" + as + "b", true},
      {"?*" + as, "*" + as, true},
      {"*" + as + "*b", "*" + as + "*b", true},  // each '*' matches the segment's plainly
      {"*" + as, "*b" + as, false},              // so it is no wildcard to go back to
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pattern.substr(0, 20) + " ~ " + row.segment.substr(0, 20));
    EXPECT_EQ(glob_match_segment(row.pattern, row.segment), row.match);
    EXPECT_EQ(glob_match_segment_by_walk(row.pattern, row.segment), row.match);
  }
}

TEST(GlobMatchSegments, Rows) {
  struct Row {
    const char* pattern;
    const char* path;
    bool match;
  };
  const Row rows[] = {
      {"agents/**", "agents", true},
      {"agents/**", "agents/a/b.yaml", true},
      {"**/SKILL.md", "SKILL.md", true},
      {"**/SKILL.md", "skills/a/SKILL.md", true},
      {"agents/*.yaml", "agents/a.yaml", true},
      {"agents/*.yaml", "agents/sub/a.yaml", false},
      {"a/**/b/**/c", "a/b/c", true},
      {"a/**/b/**/c", "a/x/b/y/z/c", true},
      {"a/**/b/**/c", "a/x/y/c", false},
      {"a//*", "a//x", true},  // empty segments are kept on both sides
      {"a//*", "a/x", false},
      {"*", "a/b", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.pattern) + " ~ " + row.path);
    EXPECT_EQ(glob_match_segments(split_segments(row.pattern), split_segments(row.path)), row.match);
  }
}

// Runs in a child process: bounds its time and address space, then exits
// with 0 when the pattern matches nothing of the path. AddressSanitizer
// reserves terabytes of shadow memory and runs several times slower, so under
// it there is no address-space bound and the alarm is longer.
[[noreturn]] void match_nothing_within_bounds(const std::vector<std::string_view>& pattern,
                                              const std::vector<std::string_view>& path) {
#if defined(__SANITIZE_ADDRESS__)
  alarm(30);
#else
  const rlimit memory{1u << 30, 1u << 30};
  setrlimit(RLIMIT_AS, &memory);
  alarm(2);
#endif
  std::_Exit(glob_match_segments(pattern, path) ? 1 : 0);
}

// 200 "**" segments that cannot match a path 2001 segments deep: a matcher
// that tried the ways of splitting the path among them would never end; the
// row-by-row match takes about a millisecond. In a bounded child, a blow-up
// fails this test instead of stalling the run.
TEST(GlobMatchSegmentsDeathTest, ManyDoubleStarsEndWithinBounds) {
  std::string pattern;
  for (int i = 0; i < 200; ++i) pattern += "**/";
  pattern += "z";
  std::string path;
  for (int i = 0; i < 2000; ++i) path += "a/";
  path += "y";
  EXPECT_EXIT(match_nothing_within_bounds(split_segments(pattern), split_segments(path)), ::testing::ExitedWithCode(0),
              "");
}

TEST(ValidateResourcePattern, Rows) {
  struct Row {
    const char* pattern;
    const char* problem;  // nullptr: accepted
  };
  const Row rows[] = {
      {"  ", "resource pattern must be non-empty"},
      {" /etc/agents", "resource pattern ' /etc/agents' must be relative"},
      {"../x", "resource pattern '../x' escapes the recipe directory"},
      {"a/../b", "resource pattern 'a/../b' escapes the recipe directory"},
      {"a\\..\\b", "resource pattern 'a\\..\\b' escapes the recipe directory"},
      {"..", "resource pattern '..' escapes the recipe directory"},
      {"a/..b", nullptr},
      {".../x", nullptr},
      {"\\x", nullptr},
      {"agents/**", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pattern);
    auto problem = validate_resource_pattern(row.pattern);
    if (row.problem == nullptr) {
      EXPECT_EQ(problem, std::nullopt);
    } else {
      EXPECT_EQ(problem, row.problem);
    }
  }
}

TEST(ExpandResourcePattern, Rows) {
  records::RecipeFiles snapshot;
  snapshot.files = {{"agents/a.yaml", ""}, {"agents/b.md", ""}, {"agents/sub/c.yaml", ""}, {"top.yaml", ""}};
  snapshot.directories = {"empty"};
  CheckContext ctx = build_check_context(snapshot);
  using V = std::vector<std::string_view>;
  EXPECT_EQ(expand_resource_pattern(ctx, "agents"), V{"agents"});
  EXPECT_EQ(expand_resource_pattern(ctx, " ././agents "), V{"agents"});
  EXPECT_EQ(expand_resource_pattern(ctx, ".\\agents"), V{});  // "./" goes before '\' turns into '/'
  EXPECT_EQ(expand_resource_pattern(ctx, "agents/"), V{});
  EXPECT_EQ(expand_resource_pattern(ctx, "agents\\a.yaml"), V{"agents/a.yaml"});
  EXPECT_EQ(expand_resource_pattern(ctx, "empty"), V{"empty"});
  EXPECT_EQ(expand_resource_pattern(ctx, "agents/*.yaml"), V{"agents/a.yaml"});
  EXPECT_EQ(expand_resource_pattern(ctx, "agents/**"),
            (V{"agents", "agents/a.yaml", "agents/b.md", "agents/sub", "agents/sub/c.yaml"}));
  EXPECT_EQ(expand_resource_pattern(ctx, "**/*.yaml"), (V{"agents/a.yaml", "agents/sub/c.yaml", "top.yaml"}));
  EXPECT_EQ(expand_resource_pattern(ctx, "agents/sub/**"), (V{"agents/sub", "agents/sub/c.yaml"}));
  EXPECT_EQ(expand_resource_pattern(ctx, "agents/s*"), V{"agents/sub"});
  EXPECT_EQ(expand_resource_pattern(ctx, "agent/**"), V{});  // a literal prefix of a longer name
  EXPECT_EQ(expand_resource_pattern(ctx, "agent*"), V{"agents"});
}

// The walk down the tree finds what matching every snapshot path by its
// segments finds, for random trees and patterns: empty segments, names that
// are both a file and a directory, names that sort around '/', and "**" at
// either end and in runs.
TEST(ExpandResourcePattern, AgreesWithMatchingEveryPath) {
  static const std::vector<std::string> kNames = {"a", "ab", "a-", "b", "", "a*", "x.yaml", "ax.yaml"};
  static const std::vector<std::string> kPatternSegments = {"**",     "*",   "a*", "*b", "?", "a",
                                                            "*.yaml", "*a*", "",   "a?", "**"};
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    records::RecipeFiles snapshot;
    for (int i = static_cast<int>(rng() % 10); i >= 0; --i) {
      std::string path = "a";
      for (int depth = static_cast<int>(rng() % 4); depth > 0; --depth) path += "/" + kNames[rng() % kNames.size()];
      if (path.back() == '/') path += 'z';
      if (rng() % 4 == 0) {
        snapshot.directories.push_back(path);
      } else {
        snapshot.files.push_back({path, ""});
      }
    }
    const CheckContext ctx = build_check_context(snapshot);
    for (int k = 0; k < 10; ++k) {
      std::string pattern = rng() % 2 ? "a" : "*";
      for (int depth = static_cast<int>(rng() % 4); depth > 0; --depth) {
        pattern += "/" + kPatternSegments[rng() % kPatternSegments.size()];
      }
      if (pattern.find_first_of("*?") == std::string::npos) pattern += "/*";
      SCOPED_TRACE(pattern);
      const auto segments = split_segments(pattern);
      std::set<std::string_view> expected;
      for (const auto& [path, content] : ctx.files) {
        if (glob_match_segments(segments, split_segments(path))) expected.insert(path);
      }
      for (std::string_view dir : ctx.directories) {
        if (glob_match_segments(segments, split_segments(dir))) expected.insert(dir);
      }
      ASSERT_EQ(expand_resource_pattern(ctx, pattern), std::vector<std::string_view>(expected.begin(), expected.end()));
    }
  }
}

TEST(PnpmPackageManager, Rows) {
  for (const char* ok :
       {"pnpm@9.12.0", "pnpm@9.12.0+sha512.abc", "pnpm@10.0.0-rc.1", "pnpm@09.01.00", "pnpm@1.2.3-x+y.z"}) {
    SCOPED_TRACE(ok);
    EXPECT_TRUE(is_pnpm_package_manager(ok));
  }
  for (const char* bad : {"pnpm@9", "pnpm@9.1", "pnpm@9.1.0.0", "pnpm@9.1.0.", "pnpm@latest", "pnpm@", "pnpm@v9.1.0",
                          "PNPM@9.1.0", "yarn@1.22.19", "pnpm", "pnpm@9..1", "pnpm@+9.1.0"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(is_pnpm_package_manager(bad));
  }
}

TEST(NormalizeServerId, Rows) {
  struct Row {
    const char* id;
    const char* normalized;
  };
  const Row rows[] = {
      {"GitHub MCP", "github-mcp"},
      {"  Foo.Bar\t", "foo-bar"},
      {"caf\xc3\xa9", "caf"},
      {"a -b", "a--b"},
      {"a- b", "a--b"},
      {"___", "___"},
      {"--a--", "a"},
      {"!!!", "mcp"},
      {"\xc3\xa9\xc3\xa8", "mcp"},
      {"", "mcp"},
      {"\xe2\x84\xaa"
       "ey",
       "key"},  // KELVIN SIGN lowers to k
      {"\xc4\xb0"
       "D",
       "i-d"},  // U+0130 lowers to i and a combining dot
      {"a\xc3\xa9\xc3\xa8"
       "b",
       "a-b"},  // one run of non-ASCII characters, one '-'
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(normalize_server_id(row.id), row.normalized);
  }
}

}  // namespace
}  // namespace check
