// The text form of a reader failure: the message alone without a position;
// with one, a first line that holds the position and the message, then an
// excerpt of the source line in the annotated-snippet layout:
//
//   error: line 3 column 5: <message>
//    --> <input>:3:5
//     |
//   3 |   b: [c
//     |     ^ <message>
//
// The source line is cut to snippet_radius characters on either side of the
// column, a cut marked with an ellipsis (U+2026). No colours or other
// terminal controls.

#include "yaml/error_text.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "text/unicode.h"

namespace yaml::detail {

namespace {

// U+2026 HORIZONTAL ELLIPSIS, in UTF-8.
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// The given line (1-based) without its line break; empty past the end. LF,
// CRLF and a lone CR each end a line, as the scanner counts them.
std::string_view source_line(std::string_view input, std::uint64_t line) {
  std::size_t start = 0;
  std::uint64_t l = 1;
  while (true) {
    std::size_t end = input.find_first_of("\r\n", start);
    if (l == line) return input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (end == std::string_view::npos) return {};
    start = end + (input[end] == '\r' && end + 1 < input.size() && input[end + 1] == '\n' ? 2 : 1);
    ++l;
  }
}

// Characters are counted by their first bytes: every byte that is not a
// UTF-8 continuation byte starts one. Only the part of the line around the
// column is walked, so a long line costs no memory and time past the excerpt.
bool starts_character(char c) { return !text::is_utf8_continuation(static_cast<unsigned char>(c)); }

// The characters of s, counting stops at cap.
std::size_t count_characters(std::string_view s, std::size_t cap) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size() && n < cap; ++i) n += starts_character(s[i]) ? 1 : 0;
  return n;
}

// The byte offset of character k of s (0-based), beginning the search at
// byte `from`, which starts character `from_char`; s.size() past the last.
std::size_t character_offset(std::string_view s, std::size_t from, std::size_t from_char, std::size_t k) {
  std::size_t i = from;
  std::size_t c = from_char;
  for (; i < s.size(); ++i) {
    if (!starts_character(s[i])) continue;
    if (c == k) return i;
    ++c;
  }
  return s.size();
}

}  // namespace

std::string error_text(const Error& error, std::string_view input, const YamlParseOptions& options) {
  if (!error.mark) return error.message;
  const std::uint64_t line = error.mark->line;
  const std::uint64_t column = error.mark->column;
  const std::string lnum = std::to_string(line);
  const std::string pad(lnum.size(), ' ');

  std::string out = "error: line " + lnum + " column " + std::to_string(column) + ": " + error.message;
  if (!options.render_snippets) return out;
  out += '\n';
  out += pad + "--> <input>:" + lnum + ":" + std::to_string(column) + "\n";
  out += pad + " |\n";

  std::string_view src = source_line(input, line);
  const std::size_t radius = static_cast<std::size_t>(options.snippet_radius);
  const std::size_t wanted = column > 0 ? static_cast<std::size_t>(column - 1) : 0;
  // Counting up to one character past the excerpt's end tells all that the
  // excerpt needs: whether the line ends before the column, and whether it
  // goes on after the excerpt. Saturating, as the column comes from outside.
  const std::size_t cap = wanted > SIZE_MAX - radius - 2 ? SIZE_MAX : wanted + radius + 2;
  const std::size_t chars = count_characters(src, cap);
  const std::size_t caret = wanted < chars ? wanted : chars;
  const std::size_t from = caret > radius ? caret - radius : 0;
  const std::size_t to = caret + 1 + radius < chars ? caret + 1 + radius : chars;
  const std::size_t from_at = character_offset(src, 0, 0, from);
  const std::size_t to_at = character_offset(src, from_at, from, to);

  std::string shown;
  std::string marker;
  if (from > 0) {
    shown += kEllipsis;
    marker += ' ';
  }
  shown.append(src.substr(from_at, to_at - from_at));
  if (to < chars) shown += kEllipsis;
  // Tabs are kept in the marker line so that the caret lines up under them.
  for (std::size_t i = from_at, k = from; k < caret; ++i) {
    if (!starts_character(src[i])) continue;
    marker += src[i] == '\t' ? '\t' : ' ';
    ++k;
  }

  out += lnum + " | " + shown + "\n";
  out += pad + " | " + marker + "^ " + error.message;
  return out;
}

}  // namespace yaml::detail
