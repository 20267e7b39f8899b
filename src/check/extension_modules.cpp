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
      // it would choose; deeper files are not looked at.
      const std::string prefix = match + "/";
      for (auto it = ctx.files.lower_bound(prefix); it != ctx.files.end(); ++it) {
        const std::string& file = it->first;
        if (!file.starts_with(prefix)) break;
        std::string_view rest = std::string_view(file).substr(prefix.size());
        auto slash = rest.find('/');
        if (slash == std::string_view::npos) {
          if (has_module_extension(file)) modules.push_back(file);
        } else if (rest.find('/', slash + 1) == std::string_view::npos) {
          auto index = find_index_module(ctx.files, std::string_view(file).substr(0, prefix.size() + slash));
          if (index && *index == file) modules.push_back(file);
        }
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
