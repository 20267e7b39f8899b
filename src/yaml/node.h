#pragma once
// What a read gives back: the composed nodes of a document, with the
// positions and failures of basics.h. The composer builds nodes
// (composer.h); the untyped reader (to_value.h) and the typed readers
// (typed.h) walk them.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "json/value.h"
#include "yaml/basics.h"

namespace yaml {

enum class NodeKind : std::uint8_t { scalar, sequence, mapping };

struct Node {
  NodeKind kind = NodeKind::scalar;
  ScalarStyle style = ScalarStyle::plain;
  std::string tag;                             // resolved tag, e.g. "tag:yaml.org,2002:str"; empty when none was given
  std::string text;                            // scalar content after quoting, escapes, folding (and !!binary decoding)
  Mark mark;                                   // where the node starts
  std::vector<Node> items;                     // sequence
  std::vector<std::pair<Node, Node>> entries;  // mapping, in document order, merges applied
  // A collection that the reader was asked to give as a value and built
  // straight from the events: its value, and no items or entries.
  std::shared_ptr<json::JsonValue> value;

  // A plain scalar that is empty, "~" or null in any letter case (unless a
  // tag such as !!str makes it text), or any scalar tagged !!null. The
  // scalar rules (scalars.cpp) define both tests.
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

}  // namespace yaml
