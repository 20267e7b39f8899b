#pragma once
// The event stream between the parser and the composer, and the parse of a
// whole text into it. Not part of the reader's public face: the composer and
// the conformance runner use it.
//
// Scalar values, names and tags are string_views into the input where the
// text is taken as written, and into the stream's Arena where quoting,
// escapes or folding changed it, so an event owns nothing by itself.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "text/result.h"
#include "yaml/options.h"
#include "yaml/reader.h"
#include "yaml/typed.h"

namespace yaml::detail {

// Stable storage for texts that are not slices of the input. Blocks are never
// moved, so views handed out stay valid as long as the arena lives.
class Arena {
 public:
  std::string_view store(std::string_view s);

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cur_ = nullptr;
  std::size_t left_ = 0;
};

// A 1-based position inside the input, small enough to keep one per event.
struct Pos {
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  Mark mark() const { return Mark{line, column}; }
};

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
  std::string_view tag;    // resolved: "tag:yaml.org,2002:str", "!local", "!" for the non-specific tag
  std::string_view value;  // scalar text, or the alias name
  std::uint32_t target = 0;  // alias: index of the anchored event
};

struct EventStream {
  std::vector<Event> events;
  Arena arena;
  std::uint64_t documents = 0;
  std::uint64_t scalar_bytes = 0;  // scalar text of the events, each counted once
  std::uint64_t tag_bytes = 0;     // resolved tags of the events, each counted once
};

// Scalar text and resolved tags count toward their byte budgets
// (scalar_byte_limit, tag_byte_limit) wherever a read makes them: once as the
// parser reads them, and again each time replaying an alias copies them.
// within_budget adds n bytes to a total and is false once it passes the
// limit, which the *_budget_breached message then tells.
inline bool within_budget(std::uint64_t& total, std::size_t n, std::uint64_t limit) {
  total += n;
  return total <= limit;
}
std::string scalar_budget_breached(const YamlParseOptions& options, std::uint64_t total);
std::string tag_budget_breached(const YamlParseOptions& options, std::uint64_t total);

// The budgets as both roads to a value carry them on past the parser's
// totals: each counts the events it replays, before it copies them.
class ReplayBudget {
 public:
  ReplayBudget(const EventStream& stream, const YamlParseOptions& options)
      : opt_(options), scalar_bytes_(stream.scalar_bytes), tag_bytes_(stream.tag_bytes) {}
  // The tag and scalar text of a replayed event; false once a budget is passed.
  bool count(const Event& e) {
    if (!within_budget(tag_bytes_, e.tag.size(), opt_.tag_byte_limit)) {
      breached_ = tag_budget_breached(opt_, tag_bytes_);
      return false;
    }
    if (e.kind == EventKind::scalar && !within_budget(scalar_bytes_, e.value.size(), opt_.scalar_byte_limit)) {
      breached_ = scalar_budget_breached(opt_, scalar_bytes_);
      return false;
    }
    return true;
  }
  // The message of the budget that count() found passed.
  std::string& breached() { return breached_; }

 private:
  const YamlParseOptions& opt_;
  std::uint64_t scalar_bytes_;
  std::uint64_t tag_bytes_;
  std::string breached_;
};

// The options as the reader applies them: with limits_present off, every
// limit is lifted.
YamlParseOptions effective_options(const YamlParseOptions& options);

// A failure when the text holds a character that YAML does not allow
// (outside c-printable) or bytes that are not UTF-8.
std::optional<Error> check_characters(std::string_view input);

// Parses the whole text into events, enforcing the parser's limits and the
// read budget (events, anchors, aliases, documents, nodes, scalar and comment
// bytes, merge keys, the alias ratio). On failure `stream` holds the events
// produced before it.
text::Result<void, Error> parse_events(std::string_view input, const YamlParseOptions& options, EventStream& stream);

// The document of a parsed stream as nodes; nullopt for a stream without
// one, the multiple-documents failure for more than one.
text::Result<std::optional<Node>, Error> compose_document(const EventStream& stream, const YamlParseOptions& options);
Error multiple_documents_error(const EventStream& stream);

// The document of a parsed stream straight as a JsonValue, for texts that
// read without any failure. nullopt means "not on this road": the stream
// holds something that fails (or may fail) and the caller takes the road
// through nodes, which gives the exact outcome.
std::optional<json::JsonValue> compose_value(const EventStream& stream, const YamlParseOptions& options);

// A scalar under the untyped rules, from its text, style and resolved tag.
ScalarValue classify_scalar_text(std::string_view text, ScalarStyle style, std::string_view tag,
                                 const YamlParseOptions& options);

// Base64 with white space allowed between characters (the !!binary text).
bool decode_base64(std::string_view in, std::string& out);

// "budget breached: " and the description of the limit that a count passed.
std::string budget_breached(std::string_view setting, std::uint64_t limit, std::uint64_t count,
                            std::string_view counted);

// The event in the yaml-test-suite line form ("+MAP {} &a <tag>", "=VAL :x").
std::string event_line(const Event& event);

}  // namespace yaml::detail
