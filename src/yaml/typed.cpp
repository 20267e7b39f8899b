// The helpers of readers that walk nodes into records: a scalar under the
// untyped rules, the description of a node in "invalid type" failures, and
// failures placed at a node.

#include "yaml/typed.h"

#include <cmath>

#include "json/writer.h"
#include "text/unicode.h"
#include "yaml/messages.h"
#include "yaml/scalars.h"

namespace yaml {

namespace {

// A number as descriptions show it: in the JSON form of our output, the
// infinities and not-a-number as YAML writes them.
std::string format_double(double d) {
  if (std::isnan(d)) return ".nan";
  if (std::isinf(d)) return d < 0 ? "-.inf" : ".inf";
  std::string s;
  json::write_json_double(s, d);
  return s;
}

}  // namespace

ScalarValue classify_scalar(const Node& node, const YamlParseOptions& options) {
  return detail::classify_scalar_text(node.text, node.style, node.tag, options);
}

std::string describe_node(const Node& node, const YamlParseOptions& options) {
  switch (node.kind) {
    case NodeKind::sequence: return "sequence";
    case NodeKind::mapping: return "map";
    case NodeKind::scalar: break;
  }
  ScalarValue v = classify_scalar(node, options);
  switch (v.kind) {
    case ScalarKind::null: return "null";
    case ScalarKind::boolean: return v.boolean ? "boolean `true`" : "boolean `false`";
    case ScalarKind::unsigned_integer: return "integer `" + std::to_string(v.unsigned_integer) + "`";
    case ScalarKind::signed_integer: return "integer `" + std::to_string(v.signed_integer) + "`";
    case ScalarKind::floating: return "floating point `" + format_double(v.floating) + "`";
    case ScalarKind::text: return "string " + text::escaped_form(node.text);
  }
  return {};
}

Error error_at(const Node& node, std::string message) { return Error{std::move(message), node.mark}; }

Error invalid_type(const Node& node, std::string_view expected, const YamlParseOptions& options) {
  return error_at(node, msg::invalid_type(describe_node(node, options), expected));
}

Error null_as_text(const Node& node) { return error_at(node, std::string(msg::kNullAsText)); }

}  // namespace yaml
