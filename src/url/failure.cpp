// One row per failure kind: the text that reaches users.

#include "url/failure.h"

namespace url {

std::string_view failure_text(Failure f) {
  switch (f) {
    case Failure::empty_host: return "empty host";
    case Failure::invalid_idna: return "invalid international domain name";
    case Failure::invalid_port: return "invalid port number";
    case Failure::invalid_ipv4: return "invalid IPv4 address";
    case Failure::invalid_ipv6: return "invalid IPv6 address";
    case Failure::invalid_domain_character: return "invalid domain character";
    case Failure::relative_without_base: break;
  }
  return "relative URL without a base";
}

}  // namespace url
