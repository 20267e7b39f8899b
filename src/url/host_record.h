#pragma once
// The host of a parsed URL, as the host parser makes it and Url holds it.

#include <array>
#include <cstdint>
#include <string>

namespace url {

enum class HostKind : std::uint8_t { none, empty, domain, ipv4, ipv6, opaque };

struct Host {
  HostKind kind = HostKind::none;
  std::string serialized;               // as the standard serializes it ("[::1]" for IPv6)
  std::uint32_t ipv4 = 0;               // kind ipv4
  std::array<std::uint8_t, 16> ipv6{};  // kind ipv6, network order
};

// ::1 as Host::ipv6 holds it.
inline constexpr std::array<std::uint8_t, 16> kIpv6Loopback{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

}  // namespace url
