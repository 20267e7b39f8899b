#pragma once
// The parser stage: a whole text into its event stream, through the input
// check and the scanner.

#include <string_view>

#include "text/result.h"
#include "yaml/events.h"
#include "yaml/node.h"
#include "yaml/options.h"

namespace yaml::detail {

// Parses the whole text into events, enforcing the parser's limits and the
// read budget (events, anchors, aliases, documents, nodes, scalar and comment
// bytes, merge keys, the alias ratio) under the options as the entry points
// apply them (applied_options). On failure `stream` holds the events
// produced before it.
text::Result<void, Error> parse_events(std::string_view input, const YamlParseOptions& options, EventStream& stream);

}  // namespace yaml::detail
