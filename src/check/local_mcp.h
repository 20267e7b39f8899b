#pragma once
// The local MCP files under .vrin/. A Recipe may commit .vrin/mcp.local.json
// only as an evaluation binding (every server streamable_http to a loopback
// URL, no auth, no command), and an optional .vrin/mcp.local.example.json whose
// structure alone is checked.

#include <string_view>

#include "check/context.h"
#include "json/value.h"

namespace check {

void check_local_mcp_binding(CheckContext& ctx);
void check_local_mcp_example(CheckContext& ctx);

// Exactly nine bytes equal to "localhost" ignoring ASCII case.
bool is_localhost(std::string_view host);

// A string whose trimmed form parses as an http(s) URL whose host is
// localhost, an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1.
bool is_loopback_endpoint(const json::JsonValue* url);

}  // namespace check
