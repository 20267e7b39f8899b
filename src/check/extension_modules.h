#pragma once
// Which snapshot files an extensions match stands for: the module itself, a
// directory's index module, or a directory's direct modules and the index
// modules of its child directories. Matches and modules are entries of the
// context's PathIndex, so a match costs the size of its directory, never the
// length of its path.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "check/context.h"

namespace check {

// A file whose name ends in ".ts", ".tsx", ".js", ".jsx", ".mjs" or ".cjs"
// after a last '.' that is not the name's first byte.
bool is_extension_module(const PathIndex& paths, std::uint32_t entry);

// The first of directory + "/index." + extension that is a snapshot file.
std::optional<std::uint32_t> find_index_module(const PathIndex& paths, std::uint32_t directory);

// The module files a match stands for, ascending; an empty result is
// reported as package.extensions_non_loadable at the match, quoting the
// entry.
std::vector<std::uint32_t> resolve_extension_modules(CheckContext& ctx, std::uint32_t match, std::string_view entry);

}  // namespace check
