#pragma once
// The URL Standard's host parser and host serializers: domains (through
// domain to ASCII), IPv4 addresses in every notation, IPv6 addresses and
// opaque hosts. Internal to src/url; parse_url is the public face.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/result.h"
#include "url/failure.h"
#include "url/host_record.h"

namespace url {

// input is the host text as it stands in the URL (not yet percent-decoded);
// is_opaque is true for non-special schemes. An empty input gives an empty
// host only when is_opaque; callers refuse empty special hosts first.
text::Result<Host, Failure> parse_host(std::string_view input, bool is_opaque);

text::Result<std::uint32_t, Failure> parse_ipv4(std::string_view input);
text::Result<std::array<std::uint16_t, 8>, Failure> parse_ipv6(std::string_view input);

// "ends in a number": the last label (a trailing empty one dropped) is all
// digits or a 0x-prefixed hex number, so the domain is read as IPv4.
bool ends_in_a_number(std::string_view domain);

std::string serialize_ipv4(std::uint32_t address);
// Without the brackets; the first longest run of two or more zero pieces
// is compressed to "::".
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces);

}  // namespace url
