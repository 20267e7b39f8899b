#pragma once
// The text of a gate pattern that does not parse. Private to src/regex/.

#include <string>
#include <string_view>

#include "regex/group_scan.h"

namespace regex {

// "regex parse error:", the pattern with carets under span, and
// "error: " + reason. A pattern holding a line feed is shown instead as
// numbered lines between two rules of tildes, without carets.
std::string syntax_failure_text(std::string_view pattern, Span span, std::string_view reason);

}  // namespace regex
