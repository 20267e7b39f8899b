// Extension module resolution for the matches of package.json#vrin.extensions.

#include "check/extension_modules.h"

#include <array>
#include <string>

#include "check/findings.h"

namespace check {

namespace {

// Also the lookup order of index modules.
constexpr std::array<std::string_view, 6> kModuleExtensions{"ts", "tsx", "js", "jsx", "mjs", "cjs"};
constexpr FindingRow kNonLoadable{
    "package.extensions_non_loadable",
    "package.json#vrin.extensions pattern '{}' matched no loadable extension modules",
    "point extension patterns at modules or directories with an index, direct modules, or indexed child directories"};

constexpr std::array<std::string_view, 6> kIndexNames{"index.ts",  "index.tsx", "index.js",
                                                      "index.jsx", "index.mjs", "index.cjs"};

bool has_module_extension(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  auto ext = name.substr(dot + 1);
  for (auto known : kModuleExtensions) {
    if (ext == known) return true;
  }
  return false;
}

}  // namespace

bool is_extension_module(const PathIndex& paths, std::uint32_t entry) {
  const std::uint32_t file = paths.file_with_path_of(entry);
  return file != PathIndex::kNone && has_module_extension(paths.name(file));
}

std::optional<std::uint32_t> find_index_module(const PathIndex& paths, std::uint32_t directory) {
  for (auto name : kIndexNames) {
    for (std::uint32_t e : paths.children_named(directory, name)) {
      if (!paths.is_directory(e)) return e;
    }
  }
  return std::nullopt;
}

std::vector<std::uint32_t> resolve_extension_modules(const PathIndex& paths, std::uint32_t match) {
  std::vector<std::uint32_t> modules;
  const std::uint32_t directory = paths.directory_with_path_of(match);
  if (is_extension_module(paths, match)) {
    modules.push_back(paths.file_with_path_of(match));
  } else if (directory != PathIndex::kNone) {
    if (auto index = find_index_module(paths, directory)) {
      modules.push_back(*index);
    } else {
      // Direct child modules, and for each child directory the index module
      // it would choose; deeper files are not looked at.
      for (std::uint32_t child : paths.children(directory)) {
        if (!paths.is_directory(child)) {
          if (has_module_extension(paths.name(child))) modules.push_back(child);
        } else if (auto index = find_index_module(paths, child)) {
          modules.push_back(*index);
        }
      }
      modules = paths.sorted_entries(std::move(modules));
    }
  }
  return modules;
}

void report_non_loadable(CheckContext& ctx, std::span<const std::uint32_t> matches, std::size_t count,
                         std::string_view entry) {
  // A pattern that matches every directory of a deep tree words this once
  // per directory: once the report is full the findings are only counted.
  for (std::size_t i = 0; i < count; ++i) {
    if (i == matches.size() || diagnostics_full(ctx)) return leave_out_findings(ctx, count - i);
    push_finding(ctx, kNonLoadable, ctx.paths.path(matches[i]), {entry});
  }
}

}  // namespace check
