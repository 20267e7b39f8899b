#pragma once
// The YAML reader's public face. A text is read into one composed document
// (nodes with positions, aliases replayed as copies, merge keys merged,
// repeated keys refused, tags applied), which typed record readers walk, or
// straight into a JsonValue under the untyped scalar rules.
//
// Inside, the reader is a pipeline that runs one way: the input check
// (input.h), the scanner (tokens, scanner.h), the parser (events, parser.h),
// the composer (nodes, or the value straight from the events; composer.h),
// then the untyped reader (to_value.h) and the typed helpers (typed.h). The
// functions below, in reader.cpp, are its entry points.
//
// Three roads lead from the events to a value. They share every scalar rule
// (scalars.h: what a tag makes of a scalar's text, what the scalar reads as,
// which keys merge and which may not stand) and every collection rule
// (collections.h: the nesting depth, !include on a collection, the shape of
// a merge value and a second merge key), and differ only where something
// fails:
// - The quick road (compose_value, value_composer.cpp) builds the JsonValue
//   straight from the events and gives up at anything that fails or may
//   fail. read_yaml_value and read_yaml_mapping take it first.
// - The node road (compose_document, composer.cpp, then to_value.cpp)
//   builds the nodes and reports every failure at its position; it decides
//   each outcome. read_yaml_value and read_yaml_mapping fall back to it when
//   the quick road gives up; read_yaml_document, node_to_value and
//   take_node_value are this road, and the typed readers walk its nodes.
// - The mixed road (read_yaml_document with value_keys) is the node road
//   that hands the values of some keys of a mapping root to the quick road,
//   and composes them as nodes where it gives up. The judge reader takes it
//   for a judge's gate, which it wants whole as a value.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/value.h"
#include "text/result.h"
#include "yaml/node.h"
#include "yaml/options.h"

namespace yaml {

namespace detail {
struct ParseScratch;
}  // namespace detail

// The one document of a text; nullopt when the text holds no document.
text::Result<std::optional<Node>, Error> read_yaml_document(std::string_view input, const YamlParseOptions& options);
// As read_yaml_document, for a caller that takes the values of some keys of
// a mapping root whole (node_to_value, take_node_value) and needs no
// positions inside them: where those values are collections that read
// without failure, they are built straight as values and their nodes carry
// the value (Node::value) instead of items or entries.
text::Result<std::optional<Node>, Error> read_yaml_document(std::string_view input, const YamlParseOptions& options,
                                                            std::span<const std::string_view> value_keys);

// A composed node as a JsonValue under the untyped scalar rules.
text::Result<json::JsonValue, Error> node_to_value(const Node& node, const YamlParseOptions& options);
// node_to_value that moves the texts (and a carried value) out of the node.
text::Result<json::JsonValue, Error> take_node_value(Node& node, const YamlParseOptions& options);

// read_yaml_document then node_to_value; no document reads as null.
text::Result<json::JsonValue, Error> read_yaml_value(std::string_view input, const YamlParseOptions& options);

// Storage that one caller reuses across its reads: the event stream and the
// parser's stack of states, cleared by each read and never freed between
// them, so reading many small texts in turn allocates it once. Nothing of
// one read shows in the next.
class YamlScratch {
 public:
  YamlScratch();
  ~YamlScratch();
  YamlScratch(YamlScratch&&) noexcept;
  YamlScratch& operator=(YamlScratch&&) noexcept;

 private:
  friend text::Result<json::JsonValue, Error> read_yaml_value(std::string_view input, const YamlParseOptions& options,
                                                              YamlScratch& scratch);
  std::unique_ptr<detail::ParseScratch> parse_;
};
// read_yaml_value with the storage of scratch.
text::Result<json::JsonValue, Error> read_yaml_value(std::string_view input, const YamlParseOptions& options,
                                                     YamlScratch& scratch);
// As read_yaml_value, for a document that must be a mapping (no document or
// a null root reads as the empty mapping; another root fails with "invalid
// type: {}, expected a map").
text::Result<json::JsonValue, Error> read_yaml_mapping(std::string_view input, const YamlParseOptions& options);

// The failure as text: the message alone without a position, otherwise
// "error: line L column C: message" and a source excerpt from input.
//
// Mapping keys that read as null fail with "invalid type: null, expected a
// string (...)", the failure for a null where text is required
// (null_as_text in typed.h); keys that are collections fail with
// "invalid type: sequence|map, expected a string".
std::string yaml_error_text(const Error& error, std::string_view input);

}  // namespace yaml
