#pragma once
// The package MCP policy: package.json#vrin.mcp.servers keyed by normalized
// server id. The declarations themselves are checked with the vrin section.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "check/package.h"

namespace check {

// An absent set (no tools object, or no array under the key) differs from an
// empty one (an array without a usable item).
struct McpServerPolicy {
  std::optional<std::set<std::string>> include;
  std::optional<std::set<std::string>> exclude;
};

// Normalized server id to its policy.
using McpPolicy = std::map<std::string, McpServerPolicy>;

// Present exactly when package.json#vrin.mcp.servers is an array; raises
// nothing (package.json#vrin.mcp is checked with the vrin section). For ids
// that normalize alike the last declaration wins.
std::optional<McpPolicy> build_mcp_policy(const PackageFacts& facts);

}  // namespace check
