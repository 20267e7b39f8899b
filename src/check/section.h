#pragma once
// The check of package.json#vrin: keys, the four resource lists and their
// patterns, extension modules, then channels, MCP declarations and runtime
// needs. It returns what the resource patterns resolved to.

#include <map>
#include <string>
#include <vector>

#include "check/context.h"
#include "check/package.h"

namespace check {

// Resource kind ("agents", "extensions", "skills", "prompts") to its resolved
// paths, unique and ascending. Empty when the vrin value is not an object;
// otherwise holds all four kinds, also with empty lists. For extensions the
// paths are module files, for the other kinds the matched files and
// directories.
// The paths are views into the check context's file keys and directory set,
// which outlive every step that reads them.
using ResolvedResources = std::map<std::string, std::vector<std::string_view>>;

ResolvedResources check_package_section(const PackageFacts& facts, CheckContext& ctx);

}  // namespace check
