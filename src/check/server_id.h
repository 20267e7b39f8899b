#pragma once
// The one rule by which MCP server identifiers are compared: the package's
// declarations, its MCP policy and the agents' selections all key servers by
// normalize_server_id.

#include <string>
#include <string_view>

namespace check {

// Trimmed, fully lower-cased, every run of characters other than ASCII
// letters, digits, '_' and '-' replaced by one '-', '-' removed from both
// ends; "mcp" when nothing is left.
std::string normalize_server_id(std::string_view id);

}  // namespace check
