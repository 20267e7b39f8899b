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
