// The directory tree of a snapshot: its byte order, parents and the index of
// paths by name, checked against plain sorted sets of the same paths.

#include "check/snapshot_tree.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "check/context.h"

namespace check {
namespace {

// Segments whose bytes sort on both sides of '/' (' ', '-' and '.' below it,
// '0' and 'a' above), and empty segments, which "a//b" makes.
std::vector<std::string> random_paths(std::mt19937& rng, int count) {
  static const std::vector<std::string> kSegments = {"a", "a-", "a.b", "a b", "a0", "ab", "b", "", "-", "0"};
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    std::string path = "a";  // normalized paths begin with a non-empty segment
    for (int depth = static_cast<int>(rng() % 5); depth > 0; --depth) {
      path += '/';
      path += kSegments[rng() % kSegments.size()];
    }
    if (path.back() == '/') path += 'z';
    paths.push_back(path);
  }
  return paths;
}

TEST(DirectoryTree, MatchesASortedSetOfEveryAncestor) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const auto files = random_paths(rng, 1 + static_cast<int>(rng() % 12));
    const auto declared = random_paths(rng, static_cast<int>(rng() % 4));
    records::RecipeFiles snapshot;
    for (const auto& f : files) snapshot.files.push_back({f, ""});
    snapshot.directories = declared;
    const CheckContext ctx = build_check_context(snapshot);

    std::set<std::string> expected;
    for (const auto& f : files) {
      for (auto& a : ancestor_directories(f)) expected.insert(std::move(a));
    }
    for (const auto& d : declared) {
      for (auto& a : ancestor_directories(d)) expected.insert(std::move(a));
      expected.insert(d);
    }
    ASSERT_EQ(std::vector<std::string>(ctx.directories.begin(), ctx.directories.end()),
              std::vector<std::string>(expected.begin(), expected.end()));
    for (std::uint32_t i = 0; i < ctx.directories.size(); ++i) {
      const std::string_view path = ctx.directories.path(i);
      const auto slash = path.rfind('/');
      const auto parent = ctx.directories.parent(i);
      if (slash == std::string_view::npos) {
        EXPECT_EQ(parent, DirectorySet::kNone) << path;
      } else {
        ASSERT_NE(parent, DirectorySet::kNone) << path;
        EXPECT_EQ(ctx.directories.path(parent), path.substr(0, slash));
      }
    }
  }
}

TEST(PathIndex, ChildrenByNameHeadAndTail) {
  records::RecipeFiles snapshot;
  snapshot.files = {{"d/x.yaml", ""}, {"d/ax.yaml", ""}, {"d/a", ""}, {"d/a/b", ""}, {"d/b.yml", ""}, {"top", ""}};
  snapshot.directories = {"d/ab"};
  const CheckContext ctx = build_check_context(snapshot);
  const PathIndex& index = ctx.paths;
  const auto d = static_cast<std::uint32_t>(ctx.directories.find("d") - ctx.directories.begin());
  auto names = [&](std::span<const std::uint32_t> entries) {
    std::vector<std::string> out;
    for (auto e : entries) out.emplace_back(index.name(e));
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(index.children(d)), (Names{"a", "a", "ab", "ax.yaml", "b.yml", "x.yaml"}));  // file and directory a
  EXPECT_EQ(names(index.children_named(d, "a")), (Names{"a", "a"}));
  EXPECT_EQ(names(index.children_with_prefix(d, "a")), (Names{"a", "a", "ab", "ax.yaml"}));
  EXPECT_EQ(names(index.children_with_suffix(d, "x.yaml")), (Names{"ax.yaml", "x.yaml"}));
  EXPECT_EQ(names(index.children_with_suffix(d, "q")), Names{});
  EXPECT_EQ(names(index.children(index.root())), (Names{"d", "top"}));
}

TEST(PathIndex, SortedPathsMergeFilesAndDirectoriesOnce) {
  records::RecipeFiles snapshot;
  // "a" is a file and a directory; "a-b" sorts between "a" and "a/x".
  snapshot.files = {{"a", ""}, {"a/x", ""}, {"a-b", ""}, {"b", ""}};
  snapshot.directories = {"a/c", "0"};
  const CheckContext ctx = build_check_context(snapshot);
  std::vector<std::uint32_t> every;
  const auto total = static_cast<std::uint32_t>(ctx.directories.size() + ctx.files.size());
  for (std::uint32_t e = 0; e < total; ++e) every.push_back(e);
  std::reverse(every.begin(), every.end());
  EXPECT_EQ(ctx.paths.sorted_paths(every), (std::vector<std::string_view>{"0", "a", "a-b", "a/c", "a/x", "b"}));
}

}  // namespace
}  // namespace check
