// The snapshot tree of a check context and its path helpers.

#include "check/context.h"

#include <gtest/gtest.h>

#include "check/findings.h"

namespace check {
namespace {

// The rows give the order of the steps: trim Unicode white space, turn backslashes into slashes,
// drop repeated "./" prefixes, then drop slashes at either end. Inner "." and ".." segments and
// doubled slashes are kept as written.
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
      {"\\\\a\\b\\", "a/b"},  // backslashes go at either end as slashes do
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.in);
    EXPECT_EQ(normalize_path(row.in), row.out);
  }
}

// Each prefix that ends just before a slash is returned, shallowest first. An empty segment yields
// a directory ending in a slash ("a/"), and a path with no slash has no ancestors.
TEST(AncestorDirectories, Rows) {
  EXPECT_EQ(ancestor_directories("a/b/c"), (std::vector<std::string>{"a", "a/b"}));
  EXPECT_EQ(ancestor_directories("a//b"), (std::vector<std::string>{"a", "a/"}));
  EXPECT_TRUE(ancestor_directories("abc").empty());
}

// Both spellings of agents/a.yaml normalize to one key, and the later entry's content wins. "./"
// normalizes to empty and is dropped, while a file whose content is nullopt is still kept.
// Declared directories are normalized too: "/" vanishes and "./d/" merges with "d". The directory
// set holds these together with every ancestor of a file or declared directory, and none of this
// raises a diagnostic.
TEST(BuildCheckContext, NormalizesMergesAndCollectsDirectories) {
  records::RecipeFiles snapshot;
  snapshot.files = {
      {" ./agents/a.yaml", "first"}, {"agents\\a.yaml", "second"}, {"./", "ignored"}, {"x/y/z.yaml", std::nullopt}};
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
  records::RecipeFiles snapshot;
  snapshot.files = {{"a/b/c/x", ""}, {"a/b/y", ""}, {"a//z", ""}, {"a/b/c/d/e/f", ""}, {"q/r", ""}};
  snapshot.directories = {"a/b", "a/b/c/d/g", "q/r/s/t"};
  CheckContext ctx = build_check_context(snapshot);
  // "a/" comes from "a//z", as in ancestor_directories; each declared directory brings itself and
  // all its ancestors.
  EXPECT_EQ(ctx.directories, (DirectorySet{"a", "a/", "a/b", "a/b/c", "a/b/c/d", "a/b/c/d/e", "a/b/c/d/g", "q", "q/r",
                                           "q/r/s", "q/r/s/t"}));
}

// Short names such as "a/b" fit inside the string object itself, while the long names live on the
// heap. The expected set covers both kinds after the snapshot is cleared and the context is moved.
TEST(BuildCheckContext, DirectoriesStayReadableAfterTheContextMoves) {
  // The directory set refers into the file keys and the declared paths.
  records::RecipeFiles snapshot;
  snapshot.files = {{"a/b/c.yaml", ""}, {"long-directory-name-beyond-small-strings/x", ""}};
  snapshot.directories = {"declared-directory-name-beyond-small-strings/y"};
  CheckContext moved = build_check_context(snapshot);
  snapshot = {};
  CheckContext ctx = std::move(moved);
  EXPECT_EQ(ctx.directories, (DirectorySet{"a", "a/b", "declared-directory-name-beyond-small-strings",
                                           "declared-directory-name-beyond-small-strings/y",
                                           "long-directory-name-beyond-small-strings"}));
}

// Only files whose parent is exactly the directory are returned, sorted by path. "agents-x",
// "agentsz" and "agents.yaml" share the prefix but not "agents/", and sub/c.yaml is a grandchild.
TEST(FilesInDirectory, OnlyDirectChildrenInOrder) {
  records::RecipeFiles snapshot;
  snapshot.files = {{"agents/b.yaml", ""},   {"agents/a.yml", ""}, {"agents/sub/c.yaml", ""},
                    {"agents-x/d.yaml", ""}, {"agentsz", ""},      {"agents.yaml", ""}};
  CheckContext ctx = build_check_context(snapshot);
  EXPECT_EQ(files_in_directory(ctx, "agents"), (std::vector<std::string>{"agents/a.yml", "agents/b.yaml"}));
  EXPECT_TRUE(files_in_directory(ctx, "none").empty());
}

// Only a lowercase ".yaml" or ".yml" at the end of the last segment counts, and only after a
// non-empty stem, so ".yaml" and "a/.yml" fail.
TEST(HasYamlExtension, Rows) {
  struct Row {
    const char* path;
    bool yaml;
  };
  const Row rows[] = {
      {"agents/a.yaml", true}, {"x.tar.yml", true}, {".hidden.yaml", true}, {".yaml", false},    {"a/.yml", false},
      {"x.yaml.bak", false},   {"x.", false},       {"A.YAML", false},      {"a.yaml/b", false}, {"dir.d/file", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(has_yaml_extension(row.path), row.yaml);
  }
}

// Category, path, span, message and help are stored as given: no trimming, and no merging of equal
// findings.
TEST(PushDiagnostic, StoresTextsUnchangedAndKeepsDuplicates) {
  CheckContext ctx;
  push_diagnostic(ctx, "c.x", "p", records::Span{1, 2}, " m ", std::nullopt);
  push_diagnostic(ctx, "c.x", "p", records::Span{1, 2}, " m ", std::nullopt);
  push_diagnostic(ctx, "c.y", "agents/a.yaml", std::nullopt, "msg", "h");
  ASSERT_EQ(ctx.diagnostics.size(), 3u);
  EXPECT_EQ(ctx.diagnostics[0], ctx.diagnostics[1]);
  EXPECT_EQ(ctx.diagnostics[0].message, " m ");
  EXPECT_EQ(ctx.diagnostics[2], (records::Diagnostic{"c.y", "agents/a.yaml", std::nullopt, "msg", "h"}));
}

// A context whose report holds at most `count` findings and `bytes` of their
// JSON text.
CheckContext limited_context(std::size_t count, std::size_t bytes) {
  CheckContext ctx;
  ctx.diagnostic_limits = {count, bytes};
  return ctx;
}

// Messages are gathered in report order, so the tests can compare the kept list directly.
std::vector<std::string> messages(const CheckContext& ctx) {
  std::vector<std::string> out;
  for (const auto& d : ctx.diagnostics) out.push_back(d.message);
  return out;
}

// The limit of 2 keeps a and b, and diagnostics_full turns true once the count is reached. c and d
// are counted as left out, leave_out_findings adds 5 more, so the notice reports 7. The notice is
// appended past the limit, which gives three diagnostics.
TEST(PushDiagnostic, PastTheCountBoundFindingsAreCountedAndNoticedOnce) {
  CheckContext ctx = limited_context(2, 1 << 20);
  for (const char* m : {"a", "b"}) push_diagnostic(ctx, "c.x", "p", std::nullopt, m, std::nullopt);
  EXPECT_TRUE(diagnostics_full(ctx));
  push_diagnostic(ctx, "c.x", "p", std::nullopt, "c", "h");
  push_diagnostic(ctx, "c.y", "p", std::nullopt, "d", "h");
  // Nothing is pushed here; only the left-out count grows.
  leave_out_findings(ctx, 5);
  finish_diagnostics(ctx);
  ASSERT_EQ(ctx.diagnostics.size(), 3u);
  EXPECT_EQ(messages(ctx)[0], "a");
  EXPECT_EQ(messages(ctx)[1], "b");
  EXPECT_EQ(ctx.diagnostics[2],
            (records::Diagnostic{"recipe.diagnostics_truncated", "recipe", std::nullopt,
                                 "Recipe check left out 7 further findings once the report reached its limit of 2 "
                                 "diagnostics or 1048576 bytes of diagnostic text",
                                 "fix the reported problems and check again"}));
}

TEST(PushDiagnostic, TheFindingThatPassesTheTextBoundEndsTheList) {
  const records::Diagnostic small{"c.x", "p", std::nullopt, "m", std::nullopt};
  const std::size_t size = records::diagnostic_json_size(small);
  // Room for exactly two small findings: a large one in between is left out,
  // and so is every later one, however small, so the list only loses a tail.
  CheckContext ctx = limited_context(100, 2 * size);
  push_diagnostic(ctx, "c.x", "p", std::nullopt, "m", std::nullopt);
  EXPECT_FALSE(diagnostics_full(ctx));
  push_diagnostic(ctx, "c.x", "p", std::nullopt, std::string(size, 'x'), std::nullopt);
  EXPECT_TRUE(diagnostics_full(ctx));
  push_diagnostic(ctx, "c.x", "p", std::nullopt, "m", std::nullopt);
  // Only the first finding's bytes are counted: the large one that did not fit adds nothing, and
  // neither does the small one after it.
  EXPECT_EQ(ctx.diagnostic_text_bytes, size);
  finish_diagnostics(ctx);
  ASSERT_EQ(ctx.diagnostics.size(), 2u);
  EXPECT_EQ(ctx.diagnostics[0], small);
  EXPECT_EQ(ctx.diagnostics[1].message,
            "Recipe check left out 2 further findings once the report reached its limit of 100 diagnostics or " +
                std::to_string(2 * size) + " bytes of diagnostic text");
}

TEST(PushDiagnostic, TextBoundCountsTheWrittenForm) {
  // Control characters take six bytes each in the report, so a message of
  // ten of them does not fit where ten letters would.
  const std::size_t letters = records::diagnostic_json_size({"c", "p", std::nullopt, "aaaaaaaaaa", std::nullopt});
  // The budget is the letter message's size plus 10. Each \x01 is written as a six-byte escape, so
  // the ten of them cost 50 bytes more than ten letters and do not fit.
  CheckContext ctx = limited_context(100, letters + 10);
  push_diagnostic(ctx, "c", "p", std::nullopt, std::string(10, '\x01'), std::nullopt);
  EXPECT_TRUE(ctx.diagnostics.empty());
  EXPECT_EQ(ctx.left_out_findings, 1u);
}

// A limit of 0 leaves out even the first finding, and the notice uses the singular "finding" for a
// count of 1. When nothing was left out, finish_diagnostics adds no notice.
TEST(FinishDiagnostics, OneLeftOutFindingAndNoneAtAll) {
  CheckContext one = limited_context(0, 1 << 20);
  push_diagnostic(one, "c.x", "p", std::nullopt, "m", std::nullopt);
  finish_diagnostics(one);
  ASSERT_EQ(one.diagnostics.size(), 1u);
  EXPECT_EQ(one.diagnostics[0].message,
            "Recipe check left out 1 further finding once the report reached its limit of 0 diagnostics or "
            "1048576 bytes of diagnostic text");

  CheckContext none = limited_context(1, 1 << 20);
  push_diagnostic(none, "c.x", "p", std::nullopt, "m", std::nullopt);
  finish_diagnostics(none);
  EXPECT_EQ(messages(none), std::vector<std::string>{"m"});
}

}  // namespace
}  // namespace check
