#pragma once
// The first stage of the reader: the text as the scanner may take it. The
// check of its characters runs before anything else reads it, and Pos is
// the position inside it that tokens and events carry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "yaml/basics.h"

namespace yaml::detail {

// A 1-based position inside the input, small enough to keep one per event.
struct Pos {
  std::uint32_t line = 1;
  std::uint32_t column = 1;
  Mark mark() const { return Mark{line, column}; }
};

// A failure when the text holds a character that YAML does not allow
// (outside c-printable) or bytes that are not UTF-8. line_feeds is the
// number of '\n' in the text (before the failure, if any).
std::optional<Error> check_characters(std::string_view input, std::size_t& line_feeds);
// check_characters as a build without SSE2 runs it, passing printable ASCII
// eight bytes at a time instead of sixteen. It is built on every machine so
// that its test runs everywhere.
std::optional<Error> check_characters_by_words(std::string_view input, std::size_t& line_feeds);

}  // namespace yaml::detail
