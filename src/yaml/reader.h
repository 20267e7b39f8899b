#pragma once
// The YAML reader's public face. A text is read into one composed document
// (nodes with positions, aliases replayed as copies, merge keys merged,
// repeated keys refused, tags applied), which typed record readers walk, or
// straight into a JsonValue under the untyped scalar rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"
#include "text/result.h"
#include "yaml/options.h"

namespace yaml {

// 1-based line and column; the column counts Unicode scalar values.
struct Mark {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

struct Error {
  std::string message;
  std::optional<Mark> mark;
};

enum class NodeKind : std::uint8_t { scalar, sequence, mapping };
enum class ScalarStyle : std::uint8_t { plain, single_quoted, double_quoted, literal, folded };

struct Node {
  NodeKind kind = NodeKind::scalar;
  ScalarStyle style = ScalarStyle::plain;
  std::string tag;   // resolved tag, e.g. "tag:yaml.org,2002:str"; empty when none was given
  std::string text;  // scalar content after quoting, escapes, folding (and !!binary decoding)
  Mark mark;         // where the node starts
  std::vector<Node> items;                     // sequence
  std::vector<std::pair<Node, Node>> entries;  // mapping, in document order, merges applied

  // A plain scalar that is empty, "~" or null in any letter case (unless a
  // tag such as !!str makes it text), or any scalar tagged !!null.
  bool is_null() const;
  // A literal or folded block scalar without content. Untyped reads take it
  // as null; typed readers decide for themselves.
  bool is_empty_block_scalar() const;

  // Declared here and defaulted below, once Node is complete: entries hold
  // pairs of Node, and clang with libstdc++ 12 refuses to make the implicit
  // members of a class whose pair members are still incomplete.
  Node();
  ~Node();
  Node(const Node&);
  Node(Node&&) noexcept;
  Node& operator=(const Node&);
  Node& operator=(Node&&) noexcept;
};

inline Node::Node() = default;
inline Node::~Node() = default;
inline Node::Node(const Node&) = default;
inline Node::Node(Node&&) noexcept = default;
inline Node& Node::operator=(const Node&) = default;
inline Node& Node::operator=(Node&&) noexcept = default;

// The one document of a text; nullopt when the text holds no document.
text::Result<std::optional<Node>, Error> read_yaml_document(std::string_view input, const YamlParseOptions& options);

// A composed node as a JsonValue under the untyped scalar rules.
text::Result<json::JsonValue, Error> node_to_value(const Node& node, const YamlParseOptions& options);

// read_yaml_document then node_to_value; no document reads as null.
text::Result<json::JsonValue, Error> read_yaml_value(std::string_view input, const YamlParseOptions& options);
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
