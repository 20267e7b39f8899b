// The snapshot tree of a check context and the path and span helpers.

#include "check/context.h"

#include <gtest/gtest.h>

namespace check {
namespace {

TEST(NormalizePath, Rows) {
  struct Row {
    const char* in;
    const char* out;
  };
  const Row rows[] = {
      {" ./agents/a.yaml", "agents/a.yaml"},
      {"agents\\a.yaml", "agents/a.yaml"},
      {"././a", "a"},
      {"/./a", "./a"},  // the leading slash goes only after the dot-slash step
      {".\\a", "a"},    // backslashes become slashes first
      {"//a//b/", "a//b"},
      {"a/./b/../c", "a/./b/../c"},
      {"./", ""},
      {"/", ""},
      {"\u3000a\u00a0", "a"},
      {"./ a", " a"},  // no second trim after the prefix goes
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(normalize_path(row.in), row.out);
  }
}

TEST(AncestorDirectories, Rows) {
  EXPECT_EQ(ancestor_directories("a/b/c"), (std::vector<std::string>{"a", "a/b"}));
  EXPECT_EQ(ancestor_directories("a//b"), (std::vector<std::string>{"a", "a/"}));
  EXPECT_TRUE(ancestor_directories("abc").empty());
}

TEST(BuildCheckContext, NormalizesMergesAndCollectsDirectories) {
  host::RecipeFiles snapshot;
  snapshot.files = {{" ./agents/a.yaml", "first"}, {"agents\\a.yaml", "second"}, {"./", "ignored"},
                    {"x/y/z.yaml", std::nullopt}};
  snapshot.directories = {"d/e", "/", "./d/"};
  CheckContext ctx = build_check_context(snapshot);
  ASSERT_EQ(ctx.files.size(), 2u);
  EXPECT_EQ(ctx.files.at("agents/a.yaml"), "second");
  EXPECT_EQ(ctx.files.at("x/y/z.yaml"), std::nullopt);
  EXPECT_EQ(ctx.directories, (DirectorySet{"agents", "d", "d/e", "x", "x/y"}));
  EXPECT_TRUE(ctx.diagnostics.empty());
}

TEST(BuildCheckContext, AncestorsOfOverlappingPathsAreAllThere) {
  // Later paths reuse directories that earlier ones brought, at every depth.
  host::RecipeFiles snapshot;
  snapshot.files = {{"a/b/c/x", ""}, {"a/b/y", ""}, {"a//z", ""}, {"a/b/c/d/e/f", ""}, {"q/r", ""}};
  snapshot.directories = {"a/b", "a/b/c/d/g", "q/r/s/t"};
  CheckContext ctx = build_check_context(snapshot);
  EXPECT_EQ(ctx.directories, (DirectorySet{"a", "a/", "a/b", "a/b/c", "a/b/c/d", "a/b/c/d/e", "a/b/c/d/g", "q", "q/r",
                                           "q/r/s", "q/r/s/t"}));
}

TEST(BuildCheckContext, DirectoriesStayReadableAfterTheContextMoves) {
  // The directory set refers into the file keys and the declared paths.
  host::RecipeFiles snapshot;
  snapshot.files = {{"a/b/c.yaml", ""}, {"long-directory-name-beyond-small-strings/x", ""}};
  snapshot.directories = {"declared-directory-name-beyond-small-strings/y"};
  CheckContext moved = build_check_context(snapshot);
  snapshot = {};
  CheckContext ctx = std::move(moved);
  EXPECT_EQ(ctx.directories, (DirectorySet{"a", "a/b", "declared-directory-name-beyond-small-strings",
                                           "declared-directory-name-beyond-small-strings/y",
                                           "long-directory-name-beyond-small-strings"}));
}

TEST(FilesInDirectory, OnlyDirectChildrenInOrder) {
  host::RecipeFiles snapshot;
  snapshot.files = {{"agents/b.yaml", ""}, {"agents/a.yml", ""}, {"agents/sub/c.yaml", ""},
                    {"agents-x/d.yaml", ""}, {"agentsz", ""}, {"agents.yaml", ""}};
  CheckContext ctx = build_check_context(snapshot);
  EXPECT_EQ(files_in_directory(ctx, "agents"), (std::vector<std::string>{"agents/a.yml", "agents/b.yaml"}));
  EXPECT_TRUE(files_in_directory(ctx, "none").empty());
}

TEST(HasYamlExtension, Rows) {
  struct Row {
    const char* path;
    bool yaml;
  };
  const Row rows[] = {
      {"agents/a.yaml", true}, {"x.tar.yml", true},   {".hidden.yaml", true}, {".yaml", false},
      {"a/.yml", false},       {"x.yaml.bak", false}, {"x.", false},          {"A.YAML", false},
      {"a.yaml/b", false},     {"dir.d/file", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(has_yaml_extension(row.path), row.yaml);
  }
}

TEST(NumberAfterWord, Rows) {
  auto r = number_after_word("error at line \u2003 12 column 7", "line");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->first, 12u);
  EXPECT_EQ(r->second, " column 7");
  // Only the first occurrence counts.
  EXPECT_FALSE(number_after_word("inline x, line 3", "line"));
  EXPECT_FALSE(number_after_word("no word", "line"));
  EXPECT_EQ(number_after_word("line 18446744073709551615", "line")->first, UINT64_MAX);
  EXPECT_FALSE(number_after_word("line 18446744073709551616", "line"));
}

TEST(YamlFailureSpan, Rows) {
  EXPECT_EQ(yaml_failure_span("error: line 12 column 7: bad\n  snippet"), (host::Span{12, 7}));
  EXPECT_EQ(yaml_failure_span("line x, line 12 column 7"), std::nullopt);
  EXPECT_EQ(yaml_failure_span("line 12 and nothing after"), std::nullopt);
  // The column is looked for only after the line number.
  EXPECT_EQ(yaml_failure_span("column 3 line 4"), std::nullopt);
}

TEST(PushDiagnostic, StoresTextsUnchangedAndKeepsDuplicates) {
  CheckContext ctx;
  push_diagnostic(ctx, "c.x", "p", host::Span{1, 2}, " m ", std::nullopt);
  push_diagnostic(ctx, "c.x", "p", host::Span{1, 2}, " m ", std::nullopt);
  push_tools_reserved_diagnostic(ctx, "agents/a.yaml", "msg");
  ASSERT_EQ(ctx.diagnostics.size(), 3u);
  EXPECT_EQ(ctx.diagnostics[0], ctx.diagnostics[1]);
  EXPECT_EQ(ctx.diagnostics[0].message, " m ");
  EXPECT_EQ(ctx.diagnostics[2], (host::Diagnostic{"agent.tools_reserved", "agents/a.yaml", std::nullopt, "msg",
                                                   "remove the generated tool from the tools list"}));
}

}  // namespace
}  // namespace check
