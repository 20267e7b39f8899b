#pragma once
// Which snapshot files an extensions match stands for: the module itself, a
// directory's index module, or a directory's direct modules and the index
// modules of its child directories.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/context.h"

namespace check {

using SnapshotFiles = decltype(CheckContext::files);

// A snapshot file whose name ends in ".ts", ".tsx", ".js", ".jsx", ".mjs" or
// ".cjs" after a last '.' that is not the name's first byte.
bool is_extension_module(const SnapshotFiles& files, std::string_view path);

// The first of directory + "/index." + extension that is a snapshot file.
std::optional<std::string> find_index_module(const SnapshotFiles& files, std::string_view directory);

// The modules a match stands for, ascending; an empty result is reported as
// package.extensions_non_loadable at the match, quoting the entry.
std::vector<std::string> resolve_extension_modules(CheckContext& ctx, const std::string& match,
                                                   std::string_view entry);

}  // namespace check
