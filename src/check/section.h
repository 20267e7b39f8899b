#pragma once
// The check of package.json#vrin: keys, the four resource lists and their
// patterns, extension modules, then channels, MCP declarations and runtime
// needs. It returns what the resource patterns resolved to.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "check/context.h"
#include "check/package.h"

namespace check {

// Resource kind ("agents", "extensions", "skills", "prompts") to its resolved
// paths as entries of the check context's path index, one per path, in
// ascending byte order of their paths. Empty when the vrin value is not an
// object; otherwise holds all four kinds, also with empty lists. For
// extensions the entries are module files, for the other kinds the matched
// files and directories (a path that is both may come as either entry).
// Later steps read them through the index, so a deep tree's long paths are
// never looked up by their text.
using ResolvedResources = std::map<std::string, std::vector<std::uint32_t>>;

ResolvedResources check_package_section(const PackageFacts& facts, CheckContext& ctx);

}  // namespace check
