// The host parser of the WHATWG URL Standard, step by step as the standard
// writes it. Which of our failure texts stands for each of the standard's
// validation errors is noted where the failure is returned.

#include "url/host.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "text/ascii.h"
#include "text/unicode.h"
#include "url/idna.h"
#include "url/percent_encode.h"

namespace url {
namespace {

using text::unexpected;

// U+0000, tab, LF, CR, space, # / : < > ? @ [ \ ] ^ |
bool is_forbidden_host_byte(unsigned char b) {
  switch (b) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|': return true;
    default: return false;
  }
}

// Forbidden host code points, C0 controls, % and DELETE.
bool is_forbidden_domain_byte(unsigned char b) {
  return is_forbidden_host_byte(b) || b < 0x20 || b == '%' || b == 0x7F;
}

bool starts_with_xn(std::string_view label) {
  return label.size() >= 4 && text::equals_ascii_lower(label.substr(0, 4), "xn--");
}

// For an ASCII domain with no "xn--" label, ToASCII with our options is
// exactly ASCII lower-casing, so ICU is not needed.
bool is_plain_ascii_domain(std::string_view domain) {
  if (std::any_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
    return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = domain.find('.', start);
    const std::string_view label = domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (starts_with_xn(label)) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// WHATWG URL "domain to ASCII" with beStrict false.
text::Result<std::string, Failure> domain_to_ascii(std::string_view domain) {
  std::string result;
  if (is_plain_ascii_domain(domain)) {
    result.assign(domain);
    for (char& c : result) c = text::ascii_lower(c);
  } else {
    auto ascii = uts46_to_ascii(domain);
    if (!ascii) return unexpected(Failure::invalid_idna);  // domain-to-ASCII
    result = std::move(*ascii);
  }
  // A domain that maps to nothing (a lone soft hyphen): the standard's
  // domain-to-ASCII error; "empty host" says what is left of it.
  if (result.empty()) return unexpected(Failure::empty_host);
  for (char c : result)
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c)))
      return unexpected(Failure::invalid_domain_character);  // domain-invalid-code-point
  return result;
}

// WHATWG URL "IPv4 number parser". Values saturate just above 2^32, which
// keeps every later range test exact without overflow.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  constexpr std::uint64_t kSaturated = (std::uint64_t{1} << 32) + 1;
  std::uint64_t value = 0;
  for (char c : input) {
    unsigned digit = 0;
    if (radix == 16 && text::is_ascii_hex(c)) {
      digit = static_cast<unsigned>(text::hex_value(c));
    } else if (text::is_ascii_digit(c) && static_cast<unsigned>(c - '0') < radix) {
      digit = static_cast<unsigned>(c - '0');
    } else {
      return std::nullopt;
    }
    value = std::min(value * radix + digit, kSaturated);
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(s.substr(start));
      return parts;
    }
    parts.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// WHATWG URL "opaque-host parser".
text::Result<Host, Failure> parse_opaque_host(std::string_view input) {
  for (char c : input)
    if (is_forbidden_host_byte(static_cast<unsigned char>(c)))
      return unexpected(Failure::invalid_domain_character);  // host-invalid-code-point
  Host host;
  host.kind = input.empty() ? HostKind::empty : HostKind::opaque;
  for (char c : input) append_percent_encoded(host.serialized, static_cast<unsigned char>(c), EncodeSet::c0_control);
  return host;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (text::is_ascii_digits(last)) return true;
  return parse_ipv4_number(last).has_value();
}

// WHATWG URL "IPv4 parser"; every failure is "invalid IPv4 address".
text::Result<std::uint32_t, Failure> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return unexpected(Failure::invalid_ipv4);
  std::uint64_t numbers[4] = {};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    auto n = parse_ipv4_number(parts[i]);
    if (!n) return unexpected(Failure::invalid_ipv4);
    numbers[i] = *n;
  }
  const std::size_t count = parts.size();
  for (std::size_t i = 0; i + 1 < count; ++i)
    if (numbers[i] > 255) return unexpected(Failure::invalid_ipv4);
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return unexpected(Failure::invalid_ipv4);
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

// WHATWG URL "IPv6 parser"; every failure is "invalid IPv6 address".
text::Result<std::array<std::uint16_t, 8>, Failure> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  const std::size_t n = input.size();
  auto at = [&](std::size_t i) -> int { return i < n ? static_cast<unsigned char>(input[i]) : -1; };
  const auto fail = unexpected(Failure::invalid_ipv6);

  if (at(p) == ':') {
    if (at(p + 1) != ':') return fail;
    p += 2;
    ++piece;
    compress = piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return fail;
    if (at(p) == ':') {
      if (compress) return fail;
      ++p;
      ++piece;
      compress = piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && at(p) != -1 && text::is_ascii_hex(static_cast<char>(at(p)))) {
      value = value * 16 + static_cast<unsigned>(text::hex_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      // An IPv4 address in the last two pieces.
      if (length == 0) return fail;
      p -= length;
      if (piece > 6) return fail;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4)
            ++p;
          else
            return fail;
        }
        if (at(p) == -1 || !text::is_ascii_digit(static_cast<char>(at(p)))) return fail;
        while (at(p) != -1 && text::is_ascii_digit(static_cast<char>(at(p)))) {
          const int number = at(p) - '0';
          if (ipv4_piece == -1)
            ipv4_piece = number;
          else if (ipv4_piece == 0)
            return fail;  // a leading zero
          else
            ipv4_piece = ipv4_piece * 10 + number;
          if (ipv4_piece > 255) return fail;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return fail;
      break;
    }
    if (at(p) == ':') {
      ++p;
      if (at(p) == -1) return fail;
    } else if (at(p) != -1) {
      return fail;
    }
    address[piece] = static_cast<std::uint16_t>(value);
    ++piece;
  }
  if (compress) {
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return fail;
  }
  return address;
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out.push_back('.');
  }
  return out;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& pieces) {
  // The first longest run of zero pieces, if it is at least two long.
  std::size_t best_start = 8, best_len = 1;
  for (std::size_t i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best_len) {
      best_start = i;
      best_len = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best_start) {
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (pieces[i] >> shift) & 0xF;
      if (digit != 0 || started || shift == 0) {
        out.push_back(kHex[digit]);
        started = true;
      }
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

text::Result<Host, Failure> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return unexpected(Failure::invalid_ipv6);  // IPv6-unclosed
    auto pieces = parse_ipv6(input.substr(1, input.size() - 2));
    if (!pieces) return unexpected(pieces.error());
    Host host;
    host.kind = HostKind::ipv6;
    for (std::size_t i = 0; i < 8; ++i) {
      host.ipv6[2 * i] = static_cast<std::uint8_t>((*pieces)[i] >> 8);
      host.ipv6[2 * i + 1] = static_cast<std::uint8_t>((*pieces)[i] & 0xFF);
    }
    host.serialized.push_back('[');
    host.serialized += serialize_ipv6(*pieces);
    host.serialized.push_back(']');
    return host;
  }
  if (is_opaque) return parse_opaque_host(input);
  if (input.empty()) return unexpected(Failure::empty_host);

  // The standard decodes the percent-decoded bytes as UTF-8 with
  // replacement; a replacement character is disallowed by UTS #46, so bytes
  // that are not UTF-8 fail the domain without going to ICU.
  const std::string domain = percent_decode(input);
  if (!text::is_valid_utf8(domain)) return unexpected(Failure::invalid_idna);
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return unexpected(ascii.error());

  Host host;
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return unexpected(address.error());
    host.kind = HostKind::ipv4;
    host.ipv4 = *address;
    host.serialized = serialize_ipv4(*address);
    return host;
  }
  host.kind = HostKind::domain;
  host.serialized = std::move(*ascii);
  return host;
}

}  // namespace url
