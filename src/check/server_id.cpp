// normalize_server_id.

#include "check/server_id.h"

#include "text/ascii.h"
#include "text/unicode.h"

namespace check {

namespace {

bool is_id_byte(char c) { return text::is_ascii_letter(c) || text::is_ascii_digit(c) || c == '_' || c == '-'; }

}  // namespace

std::string normalize_server_id(std::string_view id) {
  // Lower-casing first matters where it yields ASCII: the Kelvin sign becomes
  // k, and a capital I with a dot above becomes i and a combining dot.
  const std::string lowered = text::to_lower_full(text::trim_unicode_whitespace(id));
  std::string out;
  out.reserve(lowered.size());
  bool in_run = false;
  // Every byte of a non-ASCII character is outside the kept set, so a run of
  // such bytes is a run of such characters.
  for (char c : lowered) {
    if (is_id_byte(c)) {
      out += c;
      in_run = false;
    } else if (!in_run) {
      out += '-';
      in_run = true;
    }
  }
  auto first = out.find_first_not_of('-');
  if (first == std::string::npos) return "mcp";
  auto last = out.find_last_not_of('-');
  return out.substr(first, last - first + 1);
}

}  // namespace check
