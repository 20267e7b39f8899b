// The untyped scalar rules, tried in order: null, boolean, integer,
// floating-point number, text. Quoted scalars and block scalars with content
// are always text; a block scalar without content reads as null. Every road
// to a value and the typed readers classify scalars here, and the !!binary
// text is decoded here for every road.

#include "yaml/scalars.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "text/ascii.h"
#include "text/unicode.h"
#include "yaml/messages.h"
#include "yaml/node.h"
#include "yaml/tags.h"

namespace yaml {

namespace {

// The null rule stands in scalars.h.
using detail::is_null_scalar;
using detail::tag_forces_text;

// The value of a digit in base 2, 8, 10 or 16, or -1.
int digit_value(char c, int base) {
  const int v = text::hex_value(c);
  return v < base ? v : -1;
}

enum class IntResult { none, fits, too_large };

// Sign, optional 0x/0o/0b prefix, digits with single underscores between them.
IntResult parse_integer(std::string_view s, bool& negative, std::uint64_t& magnitude, bool& decimal) {
  negative = false;
  decimal = true;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return IntResult::none;
  int base = 10;
  if (s.size() >= 2 && s[0] == '0') {
    char p = text::ascii_lower(s[1]);
    if (p == 'x') base = 16;
    if (p == 'o') base = 8;
    if (p == 'b') base = 2;
    if (base != 10) {
      s.remove_prefix(2);
      decimal = false;
    }
  }
  if (s.empty() || s.front() == '_' || s.back() == '_') return IntResult::none;
  if (base == 10 && s.size() > 1 && s[0] == '0') return IntResult::none;
  std::uint64_t value = 0;
  bool overflow = false;
  char prev = 0;
  for (char c : s) {
    if (c == '_') {
      if (prev == '_') return IntResult::none;
      prev = c;
      continue;
    }
    int d = digit_value(c, base);
    if (d < 0) return IntResult::none;
    if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(d)) / base) overflow = true;
    value = value * base + static_cast<std::uint64_t>(d);
    prev = c;
  }
  if (overflow) return IntResult::too_large;
  if (negative && value > (std::uint64_t{1} << 63)) return IntResult::too_large;
  magnitude = value;
  return IntResult::fits;
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool parse_decimal_float(std::string_view s, double& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  std::size_t body = i;
  std::size_t int_digits = 0;
  std::size_t significant_int = 0;  // integer digits after leading zeros
  std::size_t leading_frac_zeros = 0;
  bool nonzero = false;
  while (i < s.size() && text::is_ascii_digit(s[i])) {
    if (s[i] != '0' || nonzero) {
      nonzero = true;
      ++significant_int;
    }
    ++i;
    ++int_digits;
  }
  std::size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && text::is_ascii_digit(s[i])) {
      if (!nonzero) {
        if (s[i] == '0') {
          ++leading_frac_zeros;
        } else {
          nonzero = true;
        }
      }
      ++i;
      ++frac_digits;
    }
    if (int_digits == 0 && frac_digits == 0) return false;
  } else if (int_digits == 0) {
    return false;
  }
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      ++i;
    }
    std::size_t exp_digits = 0;
    while (i < s.size() && text::is_ascii_digit(s[i])) {
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
      ++exp_digits;
    }
    if (exp_digits == 0) return false;
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return false;
  std::string_view digits = s.substr(body);
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Out of range either way: overflow gives an infinity, underflow zero.
    long long magnitude = significant_int > 0 ? static_cast<long long>(significant_int) + exponent
                                              : exponent - static_cast<long long>(leading_frac_zeros);
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != digits.data() + digits.size()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

// A null value: a null scalar, or a block scalar without content.
bool reads_as_null(std::string_view text, ScalarStyle style, std::string_view tag) {
  const bool empty_block = (style == ScalarStyle::literal || style == ScalarStyle::folded) && text.empty();
  return empty_block || is_null_scalar(text, style, tag);
}

}  // namespace

bool Node::is_null() const { return kind == NodeKind::scalar && is_null_scalar(text, style, tag); }

bool Node::is_empty_block_scalar() const {
  return kind == NodeKind::scalar && (style == ScalarStyle::literal || style == ScalarStyle::folded) && text.empty();
}

namespace detail {

std::string scalar_failure_text(ScalarFailure failure, std::string_view text) {
  switch (failure) {
    case ScalarFailure::none: break;
    case ScalarFailure::include: return std::string(msg::kIncludeScalar);
    case ScalarFailure::invalid_binary: return std::string(msg::kInvalidBinary);
    case ScalarFailure::binary_not_utf8: return std::string(msg::kBinaryNotUtf8);
    case ScalarFailure::non_finite: return msg::non_finite_float(text);
  }
  return {};
}

ScalarContent decode_binary_content(std::string_view written, std::string& decoded) {
  if (!decode_base64(written, decoded)) return {written, ScalarFailure::invalid_binary};
  if (!text::is_valid_utf8(decoded)) return {written, ScalarFailure::binary_not_utf8};
  return {decoded, ScalarFailure::none};
}

ScalarValue classify_scalar_text(std::string_view s, ScalarStyle style, std::string_view tag,
                                 const YamlParseOptions& options) {
  ScalarValue v;
  if (reads_as_null(s, style, tag)) {
    v.kind = ScalarKind::null;
    return v;
  }
  if (style != ScalarStyle::plain || tag_forces_text(tag)) return v;
  // Most plain text starts with a letter that neither a boolean word nor a
  // number (0x.., .inf, +1, digits) can start with.
  if (!s.empty() && text::is_ascii_letter(s[0])) {
    switch (s[0] | 0x20) {
      case 'y':
      case 'n':
      case 'o':
      case 't':
      case 'f': break;
      default: return v;
    }
  }
  // Booleans.
  static constexpr std::string_view kTrue[] = {"y", "yes", "on", "true"};
  static constexpr std::string_view kFalse[] = {"n", "no", "off", "false"};
  for (std::size_t k = 0; k < 4; ++k) {
    if (options.booleans_true_false_only && k != 3) continue;
    if (text::equals_ascii_lower(s, kTrue[k])) {
      v.kind = ScalarKind::boolean;
      v.boolean = true;
      return v;
    }
    if (text::equals_ascii_lower(s, kFalse[k])) {
      v.kind = ScalarKind::boolean;
      return v;
    }
  }
  // Integers.
  bool negative = false;
  bool decimal = true;
  std::uint64_t magnitude = 0;
  IntResult r = parse_integer(s, negative, magnitude, decimal);
  if (r == IntResult::fits) {
    if (negative) {
      v.kind = ScalarKind::signed_integer;
      v.signed_integer = magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                               : -static_cast<std::int64_t>(magnitude);
    } else {
      v.kind = ScalarKind::unsigned_integer;
      v.unsigned_integer = magnitude;
    }
    return v;
  }
  // Floating-point numbers.
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  if (text::equals_ascii_lower(body, ".inf") || text::equals_ascii_lower(body, ".nan")) {
    v.kind = ScalarKind::floating;
    v.non_finite = true;
    bool nan = text::equals_ascii_lower(body, ".nan");
    v.floating =
        nan ? std::numeric_limits<double>::quiet_NaN()
            : (s[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity());
    return v;
  }
  double d = 0.0;
  if (parse_decimal_float(s, d)) {
    // Only a digit-led number that overflows is an infinity; one that starts
    // with its point (.5e999) is no number at all and stays text.
    if (!std::isfinite(d) && !text::is_ascii_digit(body[0])) return v;
    v.kind = ScalarKind::floating;
    v.floating = d;
    v.non_finite = !std::isfinite(d);
    return v;
  }
  return v;
}

// Base64 (RFC 4648, standard alphabet); white space between characters is
// ignored, as YAML folds !!binary text over lines.
bool decode_base64(std::string_view in, std::string& out) {
  out.clear();
  std::uint32_t acc = 0;
  int bits = 0;
  int pad = 0;
  std::size_t count = 0;
  for (char c : in) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+') {
      v = 62;
    } else if (c == '/') {
      v = 63;
    } else if (c == '=') {
      ++pad;
      ++count;
      if (pad > 2) return false;
      continue;
    } else {
      return false;
    }
    if (pad) return false;  // data after padding
    ++count;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  if (count % 4 != 0) return false;
  return true;
}

}  // namespace detail

}  // namespace yaml
