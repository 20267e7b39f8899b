// The group pass over a pattern. It follows RE2's reading of the tokens that
// can hide a parenthesis:
//
//   \Q ... \E        literal text up to \E or the end of the pattern
//   \x{...} \p{...}  braced escapes, up to the closing brace
//   \c               any other escape: the backslash and one byte
//   [ ^? ]? ... ]    a class; "[:name:]" inside it runs to the next ":]"
//   (?P<name>        a named group, up to '>'
//   (?flags:         a group with flags
//   (?flags)         a flag setting, no group
//
// Anything malformed is read leniently: RE2 refuses it anyway, and this pass
// only has to be right for the patterns RE2 reads up to the failure.

#include "regex/group_scan.h"

namespace regex {

namespace {

bool is_flag_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }

// Offset just past the escape that starts with the backslash at pos.
std::size_t skip_escape(std::string_view p, std::size_t pos) {
  const std::size_t n = p.size();
  if (pos + 1 >= n) return n;
  const char c = p[pos + 1];
  if (c == 'Q') {
    const std::size_t e = p.find("\\E", pos + 2);
    return e == std::string_view::npos ? n : e + 2;
  }
  if ((c == 'x' || c == 'p' || c == 'P') && pos + 2 < n && p[pos + 2] == '{') {
    const std::size_t e = p.find('}', pos + 3);
    return e == std::string_view::npos ? n : e + 1;
  }
  return pos + 2;
}

// Offset just past the class that starts with the '[' at pos. last_close is
// the start of the pattern's last ":]": a "[:" past it closes nowhere, which
// is known without searching the rest of the pattern for each one.
std::size_t skip_class(std::string_view p, std::size_t pos, std::size_t last_close) {
  const std::size_t n = p.size();
  ++pos;
  if (pos < n && p[pos] == '^') ++pos;
  // A ']' right at the start is a member, not the end.
  if (pos < n && p[pos] == ']') ++pos;
  while (pos < n) {
    const char c = p[pos];
    if (c == ']') return pos + 1;
    if (c == '\\') {
      pos = skip_escape(p, pos);
    } else if (c == '[' && pos + 1 < n && p[pos + 1] == ':') {
      const bool closes = last_close != std::string_view::npos && last_close >= pos + 2;
      pos = closes ? p.find(":]", pos + 2) + 2 : pos + 1;
    } else {
      ++pos;
    }
  }
  return n;
}

}  // namespace

GroupOpener read_group_opener(std::string_view p, std::size_t pos) {
  const std::size_t n = p.size();
  std::size_t end = pos + 1;
  if (end < n && p[end] == '?') {
    ++end;
    if (p.substr(end, 2) == "P<") {
      const std::size_t gt = p.find('>', end);
      return {gt == std::string_view::npos ? n : gt + 1, true};
    }
    while (end < n && is_flag_char(p[end])) ++end;
    if (end < n && p[end] == ')') return {end + 1, false};
    if (end < n && p[end] == ':') ++end;
  }
  return {end, true};
}

GroupScan scan_groups(std::string_view p, int nesting_limit) {
  GroupScan scan;
  std::vector<Span> open;
  const std::size_t n = p.size();
  const std::size_t last_close = p.rfind(":]");
  std::size_t pos = 0;
  while (pos < n) {
    const char c = p[pos];
    if (c == '\\') {
      pos = skip_escape(p, pos);
    } else if (c == '[') {
      pos = skip_class(p, pos, last_close);
    } else if (c == ')') {
      if (!open.empty()) {
        open.pop_back();
      } else if (!scan.first_unopened) {
        scan.first_unopened = Span{pos, pos + 1};
      }
      ++pos;
    } else if (c == '(') {
      const GroupOpener opener = read_group_opener(p, pos);
      if (!opener.opens_group) {
        pos = opener.end;
        continue;
      }
      const std::size_t end = opener.end;
      open.push_back(Span{pos, end});
      if (!scan.too_deep && open.size() > static_cast<std::size_t>(nesting_limit)) {
        scan.too_deep = open.back();
      }
      pos = end;
    } else {
      ++pos;
    }
  }
  if (!open.empty()) scan.innermost_unclosed = open.back();
  return scan;
}

}  // namespace regex
