#pragma once
// The URL Standard's percent-encode sets and percent-decoding, on bytes.
// Every byte from 0x7F up is in every set, so encoding a UTF-8 text byte by
// byte is the same as encoding it code point by code point; bytes that are
// not UTF-8 are encoded the same way and never reach the output raw.

#include <cstdint>
#include <string>
#include <string_view>

namespace url {

enum class EncodeSet : std::uint8_t { c0_control, fragment, query, special_query, path, userinfo };

bool in_encode_set(unsigned char b, EncodeSet set);

// Appends b, or "%XX" (upper-case hex) when b is in the set.
void append_percent_encoded(std::string& out, unsigned char b, EncodeSet set);

// "%XX" with two hex digits becomes the byte; any other '%' stays as it is.
std::string percent_decode(std::string_view s);

}  // namespace url
