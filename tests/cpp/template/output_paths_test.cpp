/*
 * Checks the rules for where rendered files may land. check_output_path tests one relative path
 * and, on refusal, quotes it verbatim in the message. check_output_paths runs over a whole
 * RecipeFiles snapshot: it tests every file path, then duplicates and file/directory overlaps, and
 * it reports only the first problem it finds.
 */
#include "template/output_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace templates {
namespace {

TEST(CheckOutputPath, AcceptsPortablePaths) {
  // Only the exact reserved device names are refused, so COM0, COM10, CONX and digit-like
  // characters other than superscripts one to three all pass, as does any name that merely starts
  // with .git.
  const char* good[] = {
      "README.md", ".gitignore", ".github/workflows/ci.yml", "COM0",  "LPT0.txt",  "console.txt", "CONX",
      "COM10",     "a/.env",     "caf\u00e9/\u00fcber.md",   ".gitx", ".git-keep", "a b/c d.txt", "\u00b9",
      "COM\u2074",  // superscript four is no device name
  };
  for (const char* path : good) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(check_output_path(path).has_value());
  }
}

TEST(CheckOutputPath, RefusesWithThePathQuoted) {
  // The refused set covers empty, absolute and trailing-slash forms, empty and dot components,
  // reserved punctuation, C0, DEL and C1 controls, names ending in a dot or space, .git in any
  // case, and device names with or without an extension.
  const std::string bad[] = {
      "",          "/abs",
      "trailing/", "a//b",
      "a:b",       "a<b",
      "a>b",       "a\"b",
      "a*b",       "a?b",
      "a\\b",      "a|b",
      "tab\there", std::string("nul\0byte", 8),
      "del\x7f",   "c1\u0085here",
      "c1\u009f",  "dir./x",
      "name ",     ".",
      "..",        "a/../b",
      ".git",      ".GIT/config",
      "x/.Git",    "CON",
      "con.txt",   "Aux .md",
      "nul",       "a/PRN.tar.gz",
      "LPT1",      "com9",
      "CONIN$",    "conout$.log",
      "COM\u00b9", "lpt\u00b2.txt",
      "COM\u00b3",
  };
  for (const auto& path : bad) {
    SCOPED_TRACE(path);
    auto result = check_output_path(path);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), "invalid output path '" + path + "'");
  }
}

// Gives every file empty content, so only the paths matter to the checks.
records::RecipeFiles snapshot(std::vector<std::string> files, std::vector<std::string> directories = {}) {
  records::RecipeFiles s;
  for (auto& path : files) s.files.push_back({std::move(path), std::string()});
  s.directories = std::move(directories);
  return s;
}

TEST(CheckOutputPaths, AcceptsRepeatedDirectoriesAndUndeclaredParents) {
  // A directory may repeat or lack declared parents, and the file docsx does not overlap the
  // directory docs, because only a whole path component matches.
  EXPECT_TRUE(check_output_paths(snapshot({"a/b/c.md", "a/d.md", "docsx"}, {"docs", "docs", "a"})).has_value());
  EXPECT_TRUE(check_output_paths(snapshot({})).has_value());
}

TEST(CheckOutputPaths, ReportsTheFirstProblem) {
  struct Row {
    records::RecipeFiles input;
    const char* message;
  };
  // Files are taken in order, so for a, a/b, a/b/c the file a/b finds the file a first and the
  // report names 'a'. Declared directories are checked against files and tested as paths too.
  const Row rows[] = {
      {snapshot({"a", "b", "a"}), "duplicate output path 'a'"},
      // Every file path is tested before any collision.
      {snapshot({"docs", "docs/a.md", "x:y"}), "invalid output path 'x:y'"},
      {snapshot({"docs", "docs/a.md"}), "file/directory collision at 'docs'"},
      {snapshot({"docs/a.md", "docs"}), "file/directory collision at 'docs'"},
      {snapshot({"a", "a/b", "a/b/c"}), "file/directory collision at 'a'"},
      // The nearest ancestor that is a file is named first.
      {snapshot({"a/b/c", "a", "a/b"}), "file/directory collision at 'a/b'"},
      {snapshot({"pkg"}, {"pkg"}), "file/directory collision at 'pkg'"},
      {snapshot({"pkg"}, {"pkg/sub"}), "file/directory collision at 'pkg'"},
      {snapshot({"ok"}, {"bad/"}), "invalid output path 'bad/'"},
      {snapshot({"a"}, {""}), "invalid output path ''"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    auto result = check_output_paths(row.input);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), row.message);
  }
}

}  // namespace
}  // namespace templates
