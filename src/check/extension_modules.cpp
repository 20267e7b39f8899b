// Extension module resolution for the matches of package.json#vrin.extensions.

#include "check/extension_modules.h"

#include <array>

namespace check {

namespace {

// Also the lookup order of index modules.
constexpr std::array<std::string_view, 6> kModuleExtensions{"ts", "tsx", "js", "jsx", "mjs", "cjs"};

bool has_module_extension(std::string_view path) {
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  auto ext = name.substr(dot + 1);
  for (auto known : kModuleExtensions) {
    if (ext == known) return true;
  }
  return false;
}

}  // namespace

bool is_extension_module(const SnapshotFiles& files, std::string_view path) {
  return has_module_extension(path) && files.contains(std::string(path));
}

std::optional<std::string> find_index_module(const SnapshotFiles& files, std::string_view directory) {
  for (auto ext : kModuleExtensions) {
    std::string candidate(directory);
    candidate += "/index.";
    candidate += ext;
    if (files.contains(candidate)) return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> resolve_extension_modules(CheckContext& ctx, const std::string& match,
                                                   std::string_view entry) {
  std::vector<std::string> modules;
  if (is_extension_module(ctx.files, match)) {
    modules.push_back(match);
  } else if (ctx.directories.contains(match)) {
    if (auto index = find_index_module(ctx.files, match)) {
      modules.push_back(std::move(*index));
    } else {
      // Direct child modules, and for each child directory the index module
      // it would choose; deeper files are not looked at. The files of one
      // child directory c follow one another, from c + "/" up to c + "0" (the
      // byte after '/'), so each child directory is looked at once and then
      // skipped: a deep tree costs one step per child, not one per file.
      const std::string prefix = match + "/";
      auto it = ctx.files.lower_bound(prefix);
      while (it != ctx.files.end() && it->first.starts_with(prefix)) {
        const std::string& file = it->first;
        const auto slash = file.find('/', prefix.size());
        if (slash == std::string::npos) {
          if (has_module_extension(file)) modules.push_back(file);
          ++it;
          continue;
        }
        std::string child = file.substr(0, slash);
        if (auto index = find_index_module(ctx.files, child)) modules.push_back(std::move(*index));
        child += '0';
        it = ctx.files.lower_bound(child);
      }
    }
  }
  if (modules.empty()) {
    push_diagnostic(ctx, "package.extensions_non_loadable", match, std::nullopt,
                    "package.json#vrin.extensions pattern '" + std::string(entry) +
                        "' matched no loadable extension modules",
                    "point extension patterns at modules or directories with an index, direct modules, or "
                    "indexed child directories");
  }
  return modules;
}

}  // namespace check
