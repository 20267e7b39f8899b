// The untyped reader, the end of the road through nodes: a composed node
// into a JsonValue, its scalars, keys and nesting under the rules every road
// shares (scalars.h, collections.h). Mapping keys are always text; null keys
// and collections as keys fail.

#include "yaml/to_value.h"

#include "yaml/collections.h"
#include "yaml/messages.h"
#include "yaml/scalars.h"
#include "yaml/typed.h"

namespace yaml::detail {

namespace {

// Builds the value; with `consume` the node's texts are moved out of it.
text::Result<json::JsonValue, Error> build(Node& node, bool consume, std::uint64_t depth,
                                           const YamlParseOptions& options) {
  auto take = [consume](std::string& s) { return consume ? std::move(s) : s; };
  if (node.value) return consume ? std::move(*node.value) : *node.value;
  if (node.kind != NodeKind::scalar && nesting_too_deep(depth, options)) {
    return text::unexpected(error_at(node, collection_failure_text(CollectionFailure::nesting_depth, depth, options)));
  }
  switch (node.kind) {
    case NodeKind::scalar: {
      json::JsonValue value;
      const ScalarFailure f = consume ? untyped_value(std::move(node.text), node.style, node.tag, options, value)
                                      : untyped_value(node.text, node.style, node.tag, options, value);
      if (f != ScalarFailure::none) return text::unexpected(error_at(node, scalar_failure_text(f, node.text)));
      return value;
    }
    case NodeKind::sequence: {
      json::JsonArray array;
      array.reserve(node.items.size());
      for (Node& item : node.items) {
        auto v = build(item, consume, depth + 1, options);
        if (!v) return v;
        array.push_back(std::move(*v));
      }
      return json::JsonValue(std::move(array));
    }
    case NodeKind::mapping: {
      json::JsonObject::Entries entries;
      entries.reserve(node.entries.size());
      for (auto& [key, value] : node.entries) {
        if (key.kind != NodeKind::scalar) return text::unexpected(invalid_type(key, msg::kExpectedString, options));
        if (key_is_null(key.text, key.style, key.tag)) return text::unexpected(null_as_text(key));
        auto v = build(value, consume, depth + 1, options);
        if (!v) return v;
        entries.emplace_back(take(key.text), std::move(*v));
      }
      json::JsonObject object;
      object.assign(std::move(entries), json::RepeatedKey::keep_first);
      return json::JsonValue(std::move(object));
    }
  }
  return json::JsonValue();
}

}  // namespace

text::Result<json::JsonValue, Error> to_value(const Node& node, const YamlParseOptions& options) {
  // Without `consume` nothing is changed, so the node may be const.
  return build(const_cast<Node&>(node), false, 0, options);
}

text::Result<json::JsonValue, Error> take_value(Node& node, const YamlParseOptions& options) {
  return build(node, true, 0, options);
}

}  // namespace yaml::detail
