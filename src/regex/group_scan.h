#pragma once
// A light pass over a pattern that finds its groups without building
// anything: how deep they nest, which group is still open at the end and
// which ')' closes nothing. RE2 reports those failures for the whole pattern
// only, and does not limit nesting the way we do, so this pass supplies the
// positions. Private to src/regex/.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace regex {

// Byte offsets [start, end) into the pattern.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

struct GroupScan {
  // The opener of the first group that lies deeper than the nesting limit.
  std::optional<Span> too_deep;
  // The opener of the innermost group still open at the end of the pattern.
  std::optional<Span> innermost_unclosed;
  // The first ')' that closes no group.
  std::optional<Span> first_unopened;
};

// What the '(' at pos opens: a group, whose opener ("(", "(?:", "(?flags:"
// or "(?P<name>") ends at end, or a flag setting such as "(?i)", which opens
// no group and ends at end.
struct GroupOpener {
  std::size_t end = 0;
  bool opens_group = true;
};
GroupOpener read_group_opener(std::string_view pattern, std::size_t pos);

// One nesting level is one group: "(", "(?:", "(?flags:" or "(?P<name>"
// opens a level and ")" closes it. A flag setting such as "(?i)" opens no
// level. Escapes, \Q...\E runs and character classes are skipped as RE2
// reads them, so a "(" or ")" inside them counts for nothing.
GroupScan scan_groups(std::string_view pattern, int nesting_limit);

}  // namespace regex
