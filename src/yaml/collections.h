#pragma once
// The collection rules in one place, for every road from the events to a
// value (reader.h), as scalars.h holds the scalar rules: how deep
// collections may nest, which tag a collection may not carry (!include),
// and what a merge key's value must be, once per mapping. A decision that
// fails names its failure; the node road reports it
// (collection_failure_text) and the quick road gives up.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "yaml/node.h"
#include "yaml/options.h"
#include "yaml/tags.h"

namespace yaml::detail {

// Why a collection, or the value of a merge key, may not stand.
enum class CollectionFailure : std::uint8_t {
  none,
  nesting_depth,  // nested one level deeper than nesting_depth_limit allows
  include,        // tagged !include, which has only a scalar form
  merge_value,    // a merge value that is not a mapping or a sequence of mappings
  second_merge,   // a mapping's second merge key, a key given twice
};
// The message of a failure; `depth` is the number of collections around
// the one that failed, for nesting_depth. The node road places the
// collection's failures at the collection, merge_value at the value and
// second_merge at its key.
std::string collection_failure_text(CollectionFailure failure, std::uint64_t depth, const YamlParseOptions& options);

// A collection inside `depth` others (0 at the root) is one too many. The
// untyped reader tests the depth alone, for nodes composed under a higher
// limit: the tags of the nodes it walks were judged as they were composed.
inline bool nesting_too_deep(std::uint64_t depth, const YamlParseOptions& options) {
  return depth >= options.nesting_depth_limit;
}

// What a collection that opens inside `depth` others with the resolved tag
// `tag` fails with; the depth is tested first.
inline CollectionFailure open_collection(std::uint64_t depth, std::string_view tag, const YamlParseOptions& options) {
  if (nesting_too_deep(depth, options)) return CollectionFailure::nesting_depth;
  if (tag == tags::kInclude) return CollectionFailure::include;
  return CollectionFailure::none;
}

// A composed value as the merge rule sees it, on the node road (Node) and
// the quick road (JsonValue): whether it is a mapping, and the items of a
// sequence (nullptr for anything else). A node that carries its value
// (Node::value) has no items, but no merge value is ever built that way.
inline bool is_mapping(const Node& node) { return node.kind == NodeKind::mapping; }
inline bool is_mapping(const json::JsonValue& value) { return value.is_object(); }
inline const std::vector<Node>* sequence_items(const Node& node) {
  return node.kind == NodeKind::sequence ? &node.items : nullptr;
}
inline const json::JsonArray* sequence_items(const json::JsonValue& value) {
  return value.is_array() ? &value.as_array() : nullptr;
}

// What the value of a merge key fails with in a mapping that has met
// another merge key before (`merged_before`). The value's shape is judged
// first: a mapping, or a sequence whose items are all mappings. A second
// merge key is a repeated key, which a mapping may not hold.
template <class Value>
CollectionFailure merge_failure(const Value& value, bool merged_before) {
  bool fits = is_mapping(value);
  if (const auto* items = sequence_items(value)) {
    fits = std::all_of(items->begin(), items->end(), [](const Value& item) { return is_mapping(item); });
  }
  if (!fits) return CollectionFailure::merge_value;
  if (merged_before) return CollectionFailure::second_merge;
  return CollectionFailure::none;
}

}  // namespace yaml::detail
