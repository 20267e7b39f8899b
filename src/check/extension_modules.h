#pragma once
// Which snapshot files an extensions match stands for: the module itself, a
// directory's index module, or a directory's direct modules and the index
// modules of its child directories. Matches and modules are entries of the
// context's PathIndex, so a match costs the size of its directory, never the
// length of its path.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "check/context.h"

namespace check {

// A file whose name ends in ".ts", ".tsx", ".js", ".jsx", ".mjs" or ".cjs"
// after a last '.' that is not the name's first byte.
bool is_extension_module(const PathIndex& paths, std::uint32_t entry);

// The first of directory + "/index." + extension that is a snapshot file.
std::optional<std::uint32_t> find_index_module(const PathIndex& paths, std::uint32_t directory);

// The module files a match stands for, ascending; empty when it stands for
// none.
std::vector<std::uint32_t> resolve_extension_modules(const PathIndex& paths, std::uint32_t match);

// One package.extensions_non_loadable finding at each of the first count
// matches, in order, quoting the entry; once the report is full the rest are
// only counted. matches may be shorter than count only when the report is
// already full: a caller that replays an entry's findings drops its matches
// once they can no longer be kept.
void report_non_loadable(CheckContext& ctx, std::span<const std::uint32_t> matches, std::size_t count,
                         std::string_view entry);

}  // namespace check
