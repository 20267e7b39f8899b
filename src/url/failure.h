#pragma once
// The parser's failure kinds and their fixed texts, in one table. Internal
// to src/url: callers see only the text that parse_url returns.

#include <cstdint>
#include <string>
#include <string_view>

namespace url {

enum class Failure : std::uint8_t {
  empty_host,
  invalid_idna,
  invalid_port,
  invalid_ipv4,
  invalid_ipv6,
  invalid_domain_character,
  relative_without_base,
};

std::string_view failure_text(Failure f);

}  // namespace url
