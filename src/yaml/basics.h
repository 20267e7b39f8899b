#pragma once
// The few types that every stage of the reader hands on: a position in the
// text (Mark), a failure (Error) and the style a scalar was written in
// (ScalarStyle). They stand apart from the composer's nodes (node.h) so
// that the first stages, which make them, see nothing of the nodes or of
// the JSON value.

#include <cstdint>
#include <optional>
#include <string>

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

enum class ScalarStyle : std::uint8_t { plain, single_quoted, double_quoted, literal, folded };

}  // namespace yaml
