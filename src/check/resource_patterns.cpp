// Validation and expansion of resource patterns, and the segment globbing
// behind them. Matching works on bytes, never on characters: one '?' does not
// match a two-byte character.

#include "check/resource_patterns.h"

#include <set>
#include <utility>

#include "text/unicode.h"

namespace check {

namespace {

bool is_glob(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

}  // namespace

std::vector<std::string_view> split_segments(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    auto slash = s.find('/');
    out.push_back(s.substr(0, slash));
    if (slash == std::string_view::npos) break;
    s.remove_prefix(slash + 1);
  }
  return out;
}

std::optional<std::string> validate_resource_pattern(std::string_view pattern) {
  std::string_view trimmed = text::trim_unicode_whitespace(pattern);
  if (trimmed.empty()) return "resource pattern must be non-empty";
  if (trimmed.front() == '/') return "resource pattern '" + std::string(pattern) + "' must be relative";
  std::string_view rest = trimmed;
  while (true) {
    auto sep = rest.find_first_of("/\\");
    if (rest.substr(0, sep) == "..") {
      return "resource pattern '" + std::string(pattern) + "' escapes the recipe directory";
    }
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  return std::nullopt;
}

std::vector<std::string_view> expand_resource_pattern(const CheckContext& ctx, std::string_view pattern) {
  std::string_view trimmed = text::trim_unicode_whitespace(pattern);
  // "./" goes before '\' turns into '/', so ".\agents" keeps its dot.
  while (trimmed.starts_with("./")) trimmed.remove_prefix(2);
  std::string normalized(trimmed);
  for (char& c : normalized) {
    if (c == '\\') c = '/';
  }

  if (!is_glob(normalized)) {
    if (auto file = ctx.files.find(normalized); file != ctx.files.end()) return {file->first};
    if (auto dir = ctx.directories.find(normalized); dir != ctx.directories.end()) return {*dir};
    return {};
  }

  // Snapshot paths are normalized (no backslash), and a path that matches starts
  // with the pattern's leading literal segments, so only the keys that start
  // with those bytes are visited.
  const auto pattern_segments = split_segments(normalized);
  std::string literal;
  for (std::size_t i = 0; i < pattern_segments.size() && !is_glob(pattern_segments[i]); ++i) {
    if (i > 0) literal += '/';
    literal += pattern_segments[i];
  }
  std::set<std::string_view> matched;
  auto visit = [&](std::string_view path) {
    if (glob_match_segments(pattern_segments, split_segments(path))) matched.emplace(path);
  };
  for (auto it = ctx.files.lower_bound(literal); it != ctx.files.end() && it->first.starts_with(literal); ++it) {
    visit(it->first);
  }
  for (auto it = ctx.directories.lower_bound(literal); it != ctx.directories.end() && it->starts_with(literal);
       ++it) {
    visit(*it);
  }
  return {matched.begin(), matched.end()};
}

// Whether P[i..] matches S[j..] depends only on (i, j), so the segment lists
// are matched with one row of that table per pattern segment, from the end.
// A "**" row is the suffix-or of the row below it; this keeps patterns with
// many "**" segments polynomial instead of trying every split.
bool glob_match_segments(const std::vector<std::string_view>& pattern, const std::vector<std::string_view>& path) {
  const std::size_t m = path.size();
  std::vector<char> below(m + 1, 0);
  std::vector<char> row(m + 1, 0);
  below[m] = 1;
  for (std::size_t i = pattern.size(); i-- > 0;) {
    if (pattern[i] == "**") {
      row[m] = below[m];
      for (std::size_t j = m; j-- > 0;) row[j] = below[j] || row[j + 1];
    } else {
      row[m] = 0;
      for (std::size_t j = 0; j < m; ++j) row[j] = below[j + 1] && glob_match_segment(pattern[i], path[j]);
    }
    std::swap(row, below);
  }
  return below[0] != 0;
}

// A byte equal to the path byte (or '?') is consumed first, so a '*' facing a
// '*' matches it plainly; otherwise '*' becomes the wildcard to backtrack to.
bool glob_match_segment(std::string_view pattern, std::string_view segment) {
  std::size_t p = 0;
  std::size_t s = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_s = 0;
  while (s < segment.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == segment[s])) {
      ++p;
      ++s;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p;
      star_s = s;
      ++p;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      s = ++star_s;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace check
