#pragma once
// The event stream between the parser (parser.h) and the composer
// (composer.h). Not part of the reader's public face: the composer and the
// conformance runner use it.
//
// Scalar values, names and tags are string_views into the input where the
// text is taken as written, and into the stream's Arena where quoting,
// escapes or folding changed it, so an event owns nothing by itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "yaml/arena.h"
#include "yaml/basics.h"
#include "yaml/input.h"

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

// 32 bytes: a large text gives millions of events, and the parser writes
// them and the composers read them back, so their size is much of a read's
// memory traffic. The few anchors and tags stand beside the events in the
// stream (EventStream::anchor, EventStream::tag).
struct Event {
  EventKind kind = EventKind::stream_start;
  ScalarStyle style = ScalarStyle::plain;
  bool explicit_marker = false;  // "---" on a document start, "..." on a document end
  bool flow = false;             // flow style of a collection

 private:
  // An alias's target, or 1 + the properties index (0 for none): the two
  // meanings share one field, which fills the first eight bytes with the
  // four above.
  std::uint32_t link_ = 0;

 public:
  Pos pos;

  // Scalar text, or the alias name.
  std::string_view value() const { return {value_data_, value_size_}; }
  void set_value(std::string_view v) {
    value_data_ = v.data();
    value_size_ = v.size();
  }

  // An alias: the index of its anchored event in the stream.
  std::uint32_t target() const { return link_; }
  void set_target(std::uint32_t event_index) { link_ = event_index; }
  // Any other event: the index of its anchor and tag in the stream's
  // properties, if it has either.
  bool has_properties() const { return kind != EventKind::alias && link_ != 0; }
  std::uint32_t properties_index() const { return link_ - 1; }
  void set_properties_index(std::uint32_t index) { link_ = index + 1; }

 private:
  const char* value_data_ = nullptr;
  std::size_t value_size_ = 0;
};
static_assert(sizeof(Event) == 32);

struct EventProperties {
  std::string_view anchor;
  std::string_view tag;  // resolved: "tag:yaml.org,2002:str", "!local", "!" for the non-specific tag
};

struct EventStream {
  std::vector<Event> events;
  std::vector<EventProperties> properties;
  Arena arena;
  std::uint64_t documents = 0;
  std::uint64_t scalar_bytes = 0;  // scalar text of the events, each counted once
  std::uint64_t tag_bytes = 0;     // resolved tags of the events, each counted once

  std::string_view anchor(const Event& e) const {
    return e.has_properties() ? properties[e.properties_index()].anchor : "";
  }
  std::string_view tag(const Event& e) const { return e.has_properties() ? properties[e.properties_index()].tag : ""; }

  // Empties the stream for the next read and keeps what it has allocated.
  void clear() {
    events.clear();
    properties.clear();
    arena.clear();
    documents = 0;
    scalar_bytes = 0;
    tag_bytes = 0;
  }
};

// The event in the yaml-test-suite line form ("+MAP {} &a <tag>", "=VAL :x").
std::string event_line(const EventStream& stream, const Event& event);

}  // namespace yaml::detail
