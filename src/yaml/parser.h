#pragma once
// The parser stage: a whole text into its event stream, through the input
// check and the scanner.

#include <cstdint>
#include <string_view>
#include <vector>

#include "text/result.h"
#include "yaml/basics.h"
#include "yaml/events.h"
#include "yaml/options.h"
#include "yaml/scanner.h"

namespace yaml::detail {

// Parses the whole text into events, enforcing the parser's limits and the
// read budget (events, anchors, aliases, documents, nodes, scalar and comment
// bytes, merge keys, the alias ratio) under the options as the entry points
// apply them (applied_options). On failure `stream` holds the events
// produced before it.
text::Result<void, Error> parse_events(std::string_view input, const YamlParseOptions& options, EventStream& stream);

// What a caller that reads many texts in turn keeps from one read to the
// next: the event stream, the parser's stack of states and the scanner's
// storage. Each read clears them and keeps their capacity, so a run of
// small texts allocates it once, not once a text.
struct ParseScratch {
  EventStream stream;
  std::vector<std::uint8_t> states;
  ScanStorage scan;
};

// parse_events into scratch.stream, which holds nothing of an earlier read.
text::Result<void, Error> parse_events(std::string_view input, const YamlParseOptions& options, ParseScratch& scratch);

}  // namespace yaml::detail
