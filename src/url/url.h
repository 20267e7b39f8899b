#pragma once
// The WHATWG URL Standard's basic URL parser for one absolute URL without a
// base. Failures are one of the fixed texts: "empty host", "invalid
// international domain name", "invalid port number", "invalid IPv4 address",
// "invalid IPv6 address", "invalid domain character", "relative URL without a
// base".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/result.h"
#include "url/host_record.h"

namespace url {

struct Url {
  std::string scheme;  // lower case, without ':'
  std::string username;
  std::string password;
  Host host;
  std::optional<std::uint16_t> port;    // absent when none or the scheme's default
  std::string path;                     // serialized path
  bool opaque_path = false;             // path is one opaque text ("mailto:x"), not segments
  std::optional<std::string> query;     // without '?'; absent differs from empty
  std::optional<std::string> fragment;  // without '#'
  bool is_special() const;
};

text::Result<Url> parse_url(std::string_view input);

// Exactly the host localhost, the IPv4 address 127.0.0.1 or the IPv6
// address ::1, in their parsed form (so LOCALHOST and [0::1] count, while
// 127.1 counts too, being 127.0.0.1 once parsed).
bool is_exact_loopback_host(const Host& host);

// The standard's URL serializer (the href), fragment included.
std::string serialize_url(const Url& u);

}  // namespace url
