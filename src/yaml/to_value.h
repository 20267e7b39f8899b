#pragma once
// The untyped reader: a composed node as a JsonValue, under the options as
// the entry points apply them (applied_options).

#include "json/value.h"
#include "text/result.h"
#include "yaml/node.h"
#include "yaml/options.h"

namespace yaml::detail {

// The value of the node, which is left as it is.
text::Result<json::JsonValue, Error> to_value(const Node& node, const YamlParseOptions& options);
// The same value, its texts moved out of the node on the way.
text::Result<json::JsonValue, Error> take_value(Node& node, const YamlParseOptions& options);

}  // namespace yaml::detail
