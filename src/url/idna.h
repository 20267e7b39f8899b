#pragma once
// UTS #46 ToASCII with the URL Standard's options (CheckHyphens off,
// CheckBidi and CheckJoiners on, UseSTD3ASCIIRules off, nontransitional,
// VerifyDnsLength off). The only unit that talks to ICU.

#include <optional>
#include <string>
#include <string_view>

namespace url {

// domain must be valid UTF-8. nullopt when ToASCII fails.
std::optional<std::string> uts46_to_ascii(std::string_view domain);

}  // namespace url
