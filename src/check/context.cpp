// The check context built from a snapshot, the one way findings are
// appended, and the path and position helpers the check steps share.

#include "check/context.h"

#include <algorithm>

#include "text/ascii.h"
#include "text/byte_order.h"
#include "text/unicode.h"

namespace check {

namespace {

// The file name's extension is "yml" or "yaml" after a last '.' that is not
// the name's first byte.
bool name_has_yaml_extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  auto ext = name.substr(dot + 1);
  return ext == "yml" || ext == "yaml";
}

// The part of path that normalize_path keeps, before its '\\' turn into '/'.
std::string_view normalized_part(std::string_view path) {
  const std::string_view p = text::trim_unicode_whitespace(path);
  auto is_slash = [](char c) { return c == '/' || c == '\\'; };
  // The dot-slash prefixes go before the slashes do, so "/./a" keeps its "./".
  std::size_t start = 0;
  while (p.size() - start >= 2 && p[start] == '.' && is_slash(p[start + 1])) start += 2;
  while (start < p.size() && is_slash(p[start])) ++start;
  std::size_t end = p.size();
  while (end > start && is_slash(p[end - 1])) --end;
  return p.substr(start, end - start);
}

// Turns each '\\' into '/' and counts the slashes then in the path.
std::size_t replace_backslashes(std::string& path) {
  std::size_t slashes = 0;
  for (char& c : path) {
    if (c == '\\') c = '/';
    slashes += c == '/';
  }
  return slashes;
}

// normalize_path of a path the caller hands over, without a new string; the
// number of its slashes.
std::size_t normalize_path_in_place(std::string& path) {
  const std::string_view part = normalized_part(path);
  const auto start = static_cast<std::size_t>(part.data() - path.data());
  path.erase(start + part.size());
  path.erase(0, start);
  return replace_backslashes(path);
}

}  // namespace

std::string normalize_path(std::string_view path) {
  std::string p(normalized_part(path));
  replace_backslashes(p);
  return p;
}

std::vector<std::string> ancestor_directories(std::string_view path) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '/') out.emplace_back(path.substr(0, i));
  }
  return out;
}

CheckContext build_check_context(const records::RecipeFiles& snapshot) {
  records::RecipeFiles copy = snapshot;
  return build_check_context(std::move(copy));
}

CheckContext build_check_context(records::RecipeFiles&& snapshot) {
  CheckContext ctx;
  // The files go into the map in key order, each path once with the content
  // of its last file: each one is then put at the end instead of searched
  // for down the tree, and the nodes lie in memory in the order every later
  // step reads them.
  std::vector<std::string_view> paths;
  paths.reserve(snapshot.files.size());
  // Each slash of one path ends a directory of its own, so the tree holds at
  // least as many directories as the path with the most slashes: a deep path
  // is laid out once instead of copied as the tree grows.
  std::size_t most_slashes = 0;
  for (auto& file : snapshot.files) {
    most_slashes = std::max(most_slashes, normalize_path_in_place(file.path));
    paths.push_back(file.path);
  }
  const std::vector<std::size_t> order = text::byte_order(paths);
  DirectoryTreeBuilder tree;
  tree.reserve_directories(most_slashes);
  for (std::size_t k = 0; k < order.size(); ++k) {
    records::RecipeFile& file = snapshot.files[order[k]];
    if (file.path.empty()) continue;
    if (k + 1 < order.size() && snapshot.files[order[k + 1]].path == file.path) continue;  // a later file replaces it
    // The views go into the map's own key, which stays where it is.
    auto entry = ctx.files.emplace_hint(ctx.files.end(), std::move(file.path), std::move(file.content));
    tree.add(entry->first, false);
  }
  for (auto& declared : snapshot.directories) {
    normalize_path_in_place(declared);
    if (declared.empty()) continue;
    // Kept only when the tree did not hold it yet; then it made no node that
    // would point into it.
    if (!tree.add(ctx.declared_directories.emplace_back(std::move(declared)), true)) {
      ctx.declared_directories.pop_back();
    }
  }
  ctx.directories = std::move(tree).finish();
  ctx.paths = PathIndex(ctx.directories, ctx.files);
  return ctx;
}

void push_diagnostic(CheckContext& ctx, std::string_view code, std::string_view path, std::optional<records::Span> span,
                     std::string message, std::optional<std::string_view> help) {
  append_diagnostic(ctx, [&](std::string& out) {
    const std::string_view message_pieces[] = {message};
    const std::string_view help_pieces[] = {help.value_or("")};
    const std::span<const std::string_view> help_text = help_pieces;
    records::write_diagnostic_json(out, code, path, span, message_pieces, help ? &help_text : nullptr);
  });
}

void push_diagnostic(CheckContext& ctx, const records::Diagnostic& d) {
  append_diagnostic(ctx, [&](std::string& out) { records::write_diagnostic_json(out, d); });
}

bool diagnostics_full(const CheckContext& ctx) {
  return ctx.left_out_findings > 0 || ctx.diagnostics.size() >= ctx.diagnostic_limits.max_count;
}

void leave_out_findings(CheckContext& ctx, std::uint64_t count) { ctx.left_out_findings += count; }

std::vector<std::string> files_in_directory(const CheckContext& ctx, std::string_view directory) {
  std::string prefix(directory);
  prefix += '/';
  std::vector<std::string> out;
  for (auto it = ctx.files.lower_bound(prefix); it != ctx.files.end(); ++it) {
    std::string_view key = it->first;
    if (!key.starts_with(prefix)) break;
    if (key.find('/', prefix.size()) == std::string_view::npos) out.push_back(it->first);
  }
  return out;
}

bool has_yaml_extension(std::string_view path) {
  auto slash = path.rfind('/');
  return name_has_yaml_extension(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::optional<std::string> trimmed_string_field(const json::JsonObject& mapping, const std::string& key) {
  auto it = mapping.find(key);
  if (it == mapping.end() || !it->second.is_string()) return std::nullopt;
  auto trimmed = text::trim_unicode_whitespace(it->second.as_string());
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

bool is_non_blank_string(const json::JsonValue& value) {
  return value.is_string() && !text::is_blank(value.as_string());
}

bool is_in_table(std::span<const std::string_view> table, std::string_view value) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

bool is_string_in(const json::JsonValue& value, std::span<const std::string_view> table) {
  return value.is_string() && is_in_table(table, value.as_string());
}

}  // namespace check
