#pragma once
// The steps of the vrin check after the resource lists, one unit each. They
// only report; none of them changes what the resources resolved to. Private
// to the check of the vrin section.

#include <optional>
#include <string>

#include "check/context.h"
#include "check/package.h"
#include "json/value.h"

namespace check {

void check_channels(const json::JsonValue& channels, const PackageFacts& facts, CheckContext& ctx);
void check_mcp_declarations(const json::JsonValue& mcp, CheckContext& ctx);
void check_runtime(const json::JsonValue& runtime, CheckContext& ctx);

}  // namespace check
