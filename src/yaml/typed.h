#pragma once
// Helpers for readers that walk composed nodes into typed records: the
// untyped reading of one scalar, the description of a node in "invalid type"
// messages, and failures positioned at a node.

#include <string>
#include <string_view>

#include "yaml/node.h"
#include "yaml/options.h"
#include "yaml/scalars.h"

namespace yaml {

// A scalar node under the untyped rules (scalars.h).
ScalarValue classify_scalar(const Node& node, const YamlParseOptions& options);

// The value found, as "invalid type: {}, expected {}" shows it: "null",
// "boolean `true`", "integer `5`", "floating point `1.5`", "string \"abc\""
// (with \" \\ \n \t \r and \u{..} escapes), "sequence", "map".
std::string describe_node(const Node& node, const YamlParseOptions& options);

// A failure at the node's position.
Error error_at(const Node& node, std::string message);
// "invalid type: <description>, expected <expected>" at the node.
Error invalid_type(const Node& node, std::string_view expected, const YamlParseOptions& options);
// The failure for a null where text is required (also used for null mapping
// keys): "invalid type: null, expected a string (...)", advising to declare
// the field optional.
Error null_as_text(const Node& node);

}  // namespace yaml
