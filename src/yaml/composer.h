#pragma once
// The composer stage: the event stream of one text into its document, on
// the roads that reader.h names. compose_document builds nodes, which
// decide every outcome of a read; compose_value builds the JsonValue
// straight from the events for a text that reads without failure, skipping
// the nodes. Where it gives a value, that value is the one node_to_value
// gives for the composed document (the conformance test and the fuzz target
// hold the roads to it). Both take the options as the entry points apply
// them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "json/value.h"
#include "text/result.h"
#include "yaml/budget.h"
#include "yaml/events.h"
#include "yaml/node.h"
#include "yaml/options.h"

namespace yaml::detail {

// The document of a parsed stream as nodes; nullopt for a stream without
// one, the multiple-documents failure for more than one.
//
// With value_keys, the values of those keys in a mapping root that are
// collections are built straight as a JsonValue (Node::value) where the
// quick road keeps them, for a caller that takes them as values
// (to_value.h) and needs no positions inside them.
text::Result<std::optional<Node>, Error> compose_document(const EventStream& stream, const YamlParseOptions& options,
                                                          std::span<const std::string_view> value_keys = {});
Error multiple_documents_error(const EventStream& stream);

// The document of a parsed stream straight as a JsonValue. nullopt means
// "not on this road": the stream holds something that fails (or may fail)
// and the caller takes the road through nodes, which gives the exact
// outcome.
std::optional<json::JsonValue> compose_value(const EventStream& stream, const YamlParseOptions& options);

// The quick road for the one node that starts at event i, at the given
// depth outside any alias, counting replays on from `state`. On success i
// is past the node and `state` holds the counts with its replays; nullopt
// leaves both as they were.
std::optional<json::JsonValue> compose_value_at(const EventStream& stream, const YamlParseOptions& options,
                                                std::size_t& i, std::uint64_t depth, ReplayState& state);

}  // namespace yaml::detail
