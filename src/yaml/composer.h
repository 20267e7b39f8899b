#pragma once
// The composer stage: the event stream of one text into its document, on
// one of two roads. compose_document builds nodes, which decide every
// outcome of a read; compose_value builds the JsonValue straight from the
// events for a text that reads without failure, skipping the nodes. Where
// it gives a value, that value is the one node_to_value gives for the
// composed document (the conformance test and the fuzz target hold the
// roads to it). Both take the options as the entry points apply them.

#include <optional>

#include "json/value.h"
#include "text/result.h"
#include "yaml/events.h"
#include "yaml/node.h"
#include "yaml/options.h"

namespace yaml::detail {

// The document of a parsed stream as nodes; nullopt for a stream without
// one, the multiple-documents failure for more than one.
text::Result<std::optional<Node>, Error> compose_document(const EventStream& stream, const YamlParseOptions& options);
Error multiple_documents_error(const EventStream& stream);

// The document of a parsed stream straight as a JsonValue. nullopt means
// "not on this road": the stream holds something that fails (or may fail)
// and the caller takes the road through nodes, which gives the exact
// outcome.
std::optional<json::JsonValue> compose_value(const EventStream& stream, const YamlParseOptions& options);

}  // namespace yaml::detail
