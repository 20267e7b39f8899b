#pragma once
// The event stream between the parser (parser.h) and the composer
// (composer.h). Not part of the reader's public face: the composer and the
// conformance runner use it.
//
// Scalar values, names and tags are string_views into the input where the
// text is taken as written, and into the stream's Arena where quoting,
// escapes or folding changed it, so an event owns nothing by itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "yaml/arena.h"
#include "yaml/input.h"
#include "yaml/node.h"

namespace yaml::detail {

enum class EventKind : std::uint8_t {
  stream_start,
  stream_end,
  document_start,
  document_end,
  sequence_start,
  sequence_end,
  mapping_start,
  mapping_end,
  scalar,
  alias,
};

struct Event {
  EventKind kind = EventKind::stream_start;
  ScalarStyle style = ScalarStyle::plain;
  bool explicit_marker = false;  // "---" on a document start, "..." on a document end
  bool flow = false;             // flow style of a collection
  Pos pos;
  std::string_view anchor;
  std::string_view tag;      // resolved: "tag:yaml.org,2002:str", "!local", "!" for the non-specific tag
  std::string_view value;    // scalar text, or the alias name
  std::uint32_t target = 0;  // alias: index of the anchored event
};

struct EventStream {
  std::vector<Event> events;
  Arena arena;
  std::uint64_t documents = 0;
  std::uint64_t scalar_bytes = 0;  // scalar text of the events, each counted once
  std::uint64_t tag_bytes = 0;     // resolved tags of the events, each counted once
};

// The event in the yaml-test-suite line form ("+MAP {} &a <tag>", "=VAL :x").
std::string event_line(const Event& event);

}  // namespace yaml::detail
