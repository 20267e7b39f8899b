// Lays out the parse failure of a gate pattern. One line:
//
//   regex parse error:
//       a(b
//        ^
//   error: unclosed group
//
// Carets stand under the characters of the span (at least one caret, so an
// empty span at the end points just past the last character); columns count
// Unicode scalar values. A pattern that holds a line feed cannot carry a
// caret line, so its lines are numbered (right-aligned to the widest number)
// between two rules of 79 tildes. A line feed ends a line, with the carriage
// return before it if there is one; a final line feed starts no new line.

#include "regex/failure_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/unicode.h"

namespace regex {

namespace {

constexpr std::string_view kHeading = "regex parse error:\n";
constexpr std::size_t kRuleWidth = 79;

std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  while (!s.empty()) {
    const std::size_t lf = s.find('\n');
    std::string_view line = s.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) break;
    s.remove_prefix(lf + 1);
  }
  return lines;
}

}  // namespace

std::string syntax_failure_text(std::string_view pattern, Span span, std::string_view reason) {
  std::string out(kHeading);
  if (pattern.find('\n') == std::string_view::npos) {
    const std::size_t start = std::min(span.start, pattern.size());
    const std::size_t end = std::clamp(span.end, start, pattern.size());
    out.append("    ").append(pattern).append("\n    ");
    out.append(text::char_count(pattern.substr(0, start)), ' ');
    out.append(std::max<std::size_t>(1, text::char_count(pattern.substr(start, end - start))), '^');
    out += '\n';
  } else {
    const std::vector<std::string_view> lines = split_lines(pattern);
    const std::size_t width = std::to_string(lines.size()).size();
    const std::string rule(kRuleWidth, '~');
    out.append(rule).append("\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      out.append(width - number.size(), ' ').append(number).append(": ").append(lines[i]).append("\n");
    }
    out.append(rule).append("\n");
  }
  out.append("error: ").append(reason);
  return out;
}

}  // namespace regex
