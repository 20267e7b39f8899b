// The directory tree of a snapshot: its byte order, parents and the index of
// paths by name, checked against plain sorted sets of the same paths.

#include "check/snapshot_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "check/context.h"

namespace check {
namespace {

// Segments whose bytes sort on both sides of '/' (' ', '-' and '.' below it,
// '0' and 'a' above), and empty segments, which "a//b" makes.
std::vector<std::string> random_paths(std::mt19937& rng, int count) {
  // Mixing these segments puts paths such as "a/a-" and "a/a/b" side by side, so whole-path byte
  // order and segment-by-segment order can disagree.
  static const std::vector<std::string> kSegments = {"a", "a-", "a.b", "a b", "a0", "ab", "b", "", "-", "0"};
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    std::string path = "a";  // normalized paths begin with a non-empty segment
    // Zero to four extra segments, so a path runs from "a" alone up to five segments.
    for (int depth = static_cast<int>(rng() % 5); depth > 0; --depth) {
      path += '/';
      path += kSegments[rng() % kSegments.size()];
    }
    // An empty last segment would leave a trailing slash, so "z" is appended; empty middle
    // segments stay and produce "a//b"-style paths.
    if (path.back() == '/') path += 'z';
    paths.push_back(path);
  }
  return paths;
}

// Over 200 seeded rounds, the directory set must equal, in order, every file's ancestors plus each
// declared directory and its ancestors; a file path is not a directory unless it is declared or is
// an ancestor.
TEST(DirectoryTree, MatchesASortedSetOfEveryAncestor) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    // At least one file and up to twelve, with zero to three declared directories.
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
    // Comparing as vectors checks membership and also that iteration follows std::string order,
    // which is byte order over the whole path.
    ASSERT_EQ(std::vector<std::string>(ctx.directories.begin(), ctx.directories.end()),
              std::vector<std::string>(expected.begin(), expected.end()));
    // A nested directory's parent must be the directory named by its path up to the last slash,
    // and a top-level one has kNone; every ancestor is in the set, so the lookup never misses.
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

// Under d, "a" is both a file and a directory (through d/a/b), and "d/ab" exists only as a
// declared directory; spans are sorted before comparing because their order is the index's own.
TEST(PathIndex, ChildrenByNameHeadAndTail) {
  records::RecipeFiles snapshot;
  snapshot.files = {{"d/x.yaml", ""}, {"d/ax.yaml", ""}, {"d/a", ""}, {"d/a/b", ""}, {"d/b.yml", ""}, {"top", ""}};
  snapshot.directories = {"d/ab"};
  const CheckContext ctx = build_check_context(snapshot);
  const PathIndex& index = ctx.paths;
  // The position of "d" in ctx.directories is used directly as the index's id for that directory.
  const auto d = static_cast<std::uint32_t>(ctx.directories.find("d") - ctx.directories.begin());
  auto names = [&](std::span<const std::uint32_t> entries) {
    std::vector<std::string> out;
    for (auto e : entries) out.emplace_back(index.name(e));
    std::sort(out.begin(), out.end());
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(index.children(d)), (Names{"a", "a", "ab", "ax.yaml", "b.yml", "x.yaml"}));  // file and directory a
  // The name lookup returns both entries called "a"; the prefix "a" skips x.yaml; the suffix
  // "x.yaml" matches a name equal to it as well as "ax.yaml"; no match gives an empty span.
  EXPECT_EQ(names(index.children_named(d, "a")), (Names{"a", "a"}));
  EXPECT_EQ(names(index.children_with_prefix(d, "a")), (Names{"a", "a", "ab", "ax.yaml"}));
  EXPECT_EQ(names(index.children_with_suffix(d, "x.yaml")), (Names{"ax.yaml", "x.yaml"}));
  EXPECT_EQ(names(index.children_with_suffix(d, "q")), Names{});
  // The root's children are the top-level entries: directory d and file top.
  EXPECT_EQ(names(index.children(index.root())), (Names{"d", "top"}));
}

// Ids are passed in reverse order and come back as byte-ordered paths; the three directories and
// four files give seven ids but six paths, because "a" is listed once.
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

// Names from pieces that sort on both sides of '/', share heads longer than
// eight bytes, hold a NUL or a high byte, or are empty; and so many of them
// under one directory that the long-list sorts are the ones taken.
std::string random_name(std::mt19937& rng) {
  static const std::vector<std::string> kPieces = {"a",  "b",  "a-", "a.", "a0", "", std::string(1, '\0'), "\xff",
                                                   "shared-head-", ".yaml", "x.yaml"};
  std::string name;
  // One to four pieces per name, so a name can come out empty when only the empty piece is drawn.
  for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) name += kPieces[rng() % kPieces.size()];
  return name;
}

TEST(PathIndex, ManySiblingsMatchThePlainDefinitions) {
  std::mt19937 rng(11);
  records::RecipeFiles snapshot;
  std::map<std::string, std::optional<std::string>> expected_files;  // later files replace earlier ones
  // 8000 files under four parents, roughly two thirds with content and the rest without, so the
  // comparison also checks that content is carried and not only paths.
  for (int i = 0; i < 8000; ++i) {
    const char* parents[] = {"", "d/", "d/e/", "a/"};
    std::string path = parents[rng() % 4] + random_name(rng);
    std::optional<std::string> content;
    if (rng() % 3 != 0) content = std::to_string(i);
    snapshot.files.push_back({path, content});
    // Paths that normalize to empty are expected to be dropped, and insert_or_assign keeps the
    // last content when a path repeats.
    if (std::string p = normalize_path(path); !p.empty()) expected_files.insert_or_assign(p, content);
  }
  std::set<std::string> expected_directories;
  for (const auto& [path, content] : expected_files) {
    for (auto& a : ancestor_directories(path)) expected_directories.insert(std::move(a));
  }
  for (int i = 0; i < 1000; ++i) {
    std::string path = (rng() % 2 ? "d/" : "") + random_name(rng);
    snapshot.directories.push_back(path);
    if (std::string p = normalize_path(path); !p.empty()) {
      for (auto& a : ancestor_directories(p)) expected_directories.insert(std::move(a));
      expected_directories.insert(p);
    }
  }
  const CheckContext ctx = build_check_context(snapshot);
  // ctx.files must list the same paths and contents, in the map's ascending order and with each
  // path once.
  ASSERT_TRUE(std::equal(ctx.files.begin(), ctx.files.end(), expected_files.begin(), expected_files.end()));
  ASSERT_EQ(std::vector<std::string>(ctx.directories.begin(), ctx.directories.end()),
            std::vector<std::string>(expected_directories.begin(), expected_directories.end()));

  const PathIndex& index = ctx.paths;
  std::set<std::string_view> every_path;
  std::vector<std::uint32_t> every_entry;
  // The ids cover files and directories together, and the set collapses a path that is both into
  // one.
  for (std::uint32_t e = 0; e < index.size(); ++e) {
    every_path.insert(index.path(e));
    every_entry.push_back(e);
  }
  // Shuffling with the seeded rng keeps the run reproducible while giving sorted_paths ids in no
  // useful order.
  std::shuffle(every_entry.begin(), every_entry.end(), rng);
  EXPECT_EQ(index.sorted_paths(every_entry), std::vector<std::string_view>(every_path.begin(), every_path.end()));

  // Each directory's children by name, head and tail against a scan of every
  // entry; the order within a span is the index's own, so both are sorted.
  using Names = std::vector<std::string_view>;
  auto names = [&](std::span<const std::uint32_t> entries) {
    Names out;
    for (auto e : entries) out.push_back(index.name(e));
    std::sort(out.begin(), out.end());
    return out;
  };
  // The plain definition of a child: an entry whose path up to the last slash equals the
  // directory, with "" standing for the root.
  auto scan = [&](std::string_view directory, auto&& keep) {
    Names out;
    for (std::uint32_t e = 0; e < index.size(); ++e) {
      const std::string_view path = index.path(e);
      const auto slash = path.rfind('/');
      const std::string_view parent = slash == std::string_view::npos ? "" : path.substr(0, slash);
      if (parent == directory && keep(index.name(e))) out.push_back(index.name(e));
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  // The empty probe must select every child as a prefix or a suffix; "shared-head-a" shares a head
  // longer than eight bytes with many names.
  const std::string_view probes[] = {"", "a", "a-", "shared-head-", "shared-head-a", ".yaml", "x.yaml", "\xff"};
  for (std::string_view directory : {"", "d", "d/e", "a"}) {
    SCOPED_TRACE(directory);
    // The root comes from root(); each other directory is looked up by path and mapped to its
    // directory entry, which must exist.
    const std::uint32_t at = directory.empty() ? index.root() : index.directory_with_path_of(index.find(directory));
    ASSERT_NE(at, PathIndex::kNone);
    // This guards the premise stated above random_name: if the generator stopped producing this
    // many siblings, the test would fail here instead of quietly covering only short lists.
    EXPECT_GT(index.children(at).size(), 512u);
    EXPECT_EQ(names(index.children(at)), scan(directory, [](std::string_view) { return true; }));
    for (std::string_view probe : probes) {
      SCOPED_TRACE(probe);
      EXPECT_EQ(names(index.children_named(at, probe)),
                scan(directory, [&](std::string_view n) { return n == probe; }));
      EXPECT_EQ(names(index.children_with_prefix(at, probe)),
                scan(directory, [&](std::string_view n) { return n.starts_with(probe); }));
      EXPECT_EQ(names(index.children_with_suffix(at, probe)),
                scan(directory, [&](std::string_view n) { return n.ends_with(probe); }));
    }
  }
}

}  // namespace
}  // namespace check
