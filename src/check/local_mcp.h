#pragma once
// The local MCP files under .vrin/ and the package MCP policy. A Recipe may
// commit .vrin/mcp.local.json only as an evaluation binding (every server
// streamable_http to a loopback URL, no auth, no command), and an optional
// .vrin/mcp.local.example.json whose structure alone is checked. The policy is
// package.json#vrin.mcp.servers keyed by normalized server id.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "check/context.h"
#include "check/package.h"
#include "check/server_id.h"
#include "json/value.h"

namespace check {

// An absent set (no tools object, or no array under the key) differs from an
// empty one (an array without a usable item).
struct McpServerPolicy {
  std::optional<std::set<std::string>> include;
  std::optional<std::set<std::string>> exclude;
};

// Normalized server id to its policy.
using McpPolicy = std::map<std::string, McpServerPolicy>;

void check_local_mcp_binding(CheckContext& ctx);
void check_local_mcp_example(CheckContext& ctx);

// Present exactly when package.json#vrin.mcp.servers is an array; raises
// nothing (package.json#vrin.mcp is checked with the vrin section). For ids
// that normalize alike the last declaration wins.
std::optional<McpPolicy> build_mcp_policy(const PackageFacts& facts);

// Exactly nine bytes equal to "localhost" ignoring ASCII case.
bool is_localhost(std::string_view host);

// A string whose trimmed form parses as an http(s) URL whose host is
// localhost, an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1.
bool is_loopback_endpoint(const json::JsonValue* url);

// The array's string items, trimmed, without the ones empty after trimming.
std::set<std::string> collect_non_empty_trimmed_strings(const json::JsonArray& items);

}  // namespace check
