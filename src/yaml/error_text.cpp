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
// column, a cut marked with "…". No colours or other terminal controls.

#include <string>
#include <vector>

#include "yaml/options.h"
#include "yaml/reader.h"

namespace yaml {

namespace {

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

// Byte offsets of each character of s, plus the end.
std::vector<std::size_t> char_offsets(std::string_view s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
  }
  out.push_back(s.size());
  return out;
}

}  // namespace

std::string yaml_error_text(const Error& error, std::string_view input) {
  if (!error.mark) return error.message;
  const YamlParseOptions options = default_yaml_options();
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
  std::vector<std::size_t> at = char_offsets(src);
  const std::size_t chars = at.size() - 1;
  std::size_t caret = column > 0 ? static_cast<std::size_t>(column - 1) : 0;
  if (caret > chars) caret = chars;
  const std::size_t radius = static_cast<std::size_t>(options.snippet_radius);
  std::size_t from = caret > radius ? caret - radius : 0;
  std::size_t to = caret + 1 + radius < chars ? caret + 1 + radius : chars;

  std::string shown;
  std::string marker;
  if (from > 0) {
    shown += "…";
    marker += ' ';
  }
  shown.append(src.substr(at[from], at[to] - at[from]));
  if (to < chars) shown += "…";
  // Tabs are kept in the marker line so that the caret lines up under them.
  for (std::size_t k = from; k < caret; ++k) marker += src[at[k]] == '\t' ? '\t' : ' ';

  out += lnum + " | " + shown + "\n";
  out += pad + " | " + marker + "^ " + error.message;
  return out;
}

}  // namespace yaml
