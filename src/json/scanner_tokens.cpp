// The scanner's lexemes: numbers with their kinds and strings with their
// escapes. Everything else of the scanner is in scanner.cpp.
//
// Numbers keep their kind: a non-negative integer that fits 64 bits is
// unsigned, a negative one that fits is signed, anything else (a fraction,
// an exponent, more digits, minus zero) is a double, correctly rounded; a
// double past the largest finite one fails, one below the smallest reads as
// zero.

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "json/scan_code.h"
#include "json/scanner.h"
#include "json/string_scan.h"
#include "text/ascii.h"
#include "text/unicode.h"

namespace json {

namespace {

// The byte a one-character escape stands for, by the letter after the
// backslash; 0 for every other letter.
constexpr std::array<char, 256> kOneCharEscapes = [] {
  std::array<char, 256> t{};
  for (const auto& e : detail::kShortEscapes) t[static_cast<unsigned char>(e.letter)] = e.byte;
  t['/'] = '/';
  return t;
}();

}  // namespace

// ---- Numbers ------------------------------------------------------------

// Reads the number at i_. With out == nullptr the number is only checked
// for its syntax (a skipped value has no range to keep).
bool Scanner::read_number_at(JsonValue* out) {
  const std::size_t start = i_;
  bool negative = false;
  if (p_[i_] == '-') {
    negative = true;
    ++i_;
  }
  if (i_ == n_) return fail_at(Code::eof_value);

  std::uint64_t significand = 0;
  bool long_integer = false;   // more integer digits than 64 bits hold
  std::int64_t magnitude = 0;  // decimal exponent of the leading digit, plus one
  bool nonzero = false;
  char c = p_[i_];
  if (c == '0') {
    ++i_;
    if (i_ < n_ && text::is_ascii_digit(p_[i_])) return fail_peek(Code::invalid_number);
  } else if (c >= '1' && c <= '9') {
    nonzero = true;
    const std::size_t digits_start = i_;
    while (i_ < n_ && text::is_ascii_digit(p_[i_])) {
      auto d = static_cast<std::uint64_t>(p_[i_] - '0');
      if (!long_integer) {
        if (significand > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
          long_integer = true;
        } else {
          significand = significand * 10 + d;
        }
      }
      ++i_;
    }
    magnitude = static_cast<std::int64_t>(i_ - digits_start);
  } else {
    ++i_;
    return fail_at(Code::invalid_number);
  }

  bool floating = long_integer;
  if (i_ < n_ && p_[i_] == '.') {
    ++i_;
    const std::size_t frac_start = i_;
    while (i_ < n_ && text::is_ascii_digit(p_[i_])) {
      if (!nonzero) {
        if (p_[i_] != '0') {
          nonzero = true;
        } else {
          --magnitude;
        }
      }
      ++i_;
    }
    if (i_ == frac_start) return fail_peek(i_ < n_ ? Code::invalid_number : Code::eof_value);
    floating = true;
  }
  if (i_ < n_ && (p_[i_] == 'e' || p_[i_] == 'E')) {
    ++i_;
    bool exp_negative = false;
    if (i_ < n_ && (p_[i_] == '+' || p_[i_] == '-')) {
      exp_negative = p_[i_] == '-';
      ++i_;
    }
    if (i_ == n_) return fail_at(Code::eof_value);
    if (!text::is_ascii_digit(p_[i_])) {
      ++i_;
      return fail_at(Code::invalid_number);
    }
    constexpr std::int64_t kExponentLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t exponent = 0;
    bool huge = false;
    while (i_ < n_ && text::is_ascii_digit(p_[i_])) {
      ++i_;
      if (huge) continue;
      exponent = exponent * 10 + (p_[i_ - 1] - '0');
      if (exponent > kExponentLimit) {
        // An exponent past 32 bits: a non-zero number overflows at once,
        // anything else reads as zero.
        if (out != nullptr && nonzero && !exp_negative) return fail_at(Code::out_of_range);
        huge = true;
      }
    }
    if (huge) {
      if (out != nullptr) *out = JsonValue(negative ? -0.0 : 0.0);
      return true;
    }
    magnitude += exp_negative ? -exponent : exponent;
    floating = true;
  }
  if (out == nullptr) return true;

  if (!floating) {
    if (!negative) {
      *out = JsonValue(significand);
    } else if (significand == 0) {
      *out = JsonValue(-0.0);
    } else if (significand <= std::uint64_t{1} << 63) {
      *out = JsonValue(static_cast<std::int64_t>(0 - significand));
    } else {
      *out = JsonValue(-static_cast<double>(significand));
    }
    return true;
  }
  if (!nonzero) {
    *out = JsonValue(negative ? -0.0 : 0.0);
    return true;
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(p_ + start, p_ + i_, value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Too large for a double fails; too small rounds to zero.
    if (magnitude > 0) return fail_at(Code::out_of_range);
    value = negative ? -0.0 : 0.0;
  } else if (ec != std::errc{}) {
    return fail_at(Code::invalid_number);
  }
  *out = JsonValue(value);
  return true;
}

// ---- Strings ------------------------------------------------------------

// Reads the rest of a string whose opening quote is consumed, appending the
// unescaped text to out (nothing is kept when out is nullptr).
bool Scanner::read_string_body(std::string* out) {
  std::size_t run = i_;  // start of the bytes not yet copied
  for (;;) {
    // Plain ASCII runs are skipped in blocks; a multi-byte character is
    // checked and stepped over without copying. Marked unlikely, the
    // decoding stays off the path of plain bytes and escapes: without the
    // mark read_string_body runs 3% more instructions on the dense judge of
    // bench/speed_compare.py (callgrind).
    i_ = detail::find_string_special<true>(p_, i_, n_);
    if (i_ == n_) return fail_at(Code::eof_string);
    auto c = static_cast<unsigned char>(p_[i_]);
    if (c >= 0x80) [[unlikely]] {
      const text::Utf8Char ch = text::decode_utf8(std::string_view(p_, n_), i_);
      if (!ch.valid) {
        ++i_;
        return fail_at(Code::invalid_code_point);
      }
      i_ += ch.size;
      continue;
    }
    if (c == '\\' && i_ + 1 < n_) {
      if (const char plain = kOneCharEscapes[static_cast<unsigned char>(p_[i_ + 1])]) {
        // The run and the byte the escape stands for, appended in one step.
        if (out != nullptr) {
          const std::size_t at = out->size();
          const std::size_t len = i_ - run;
          out->resize_and_overwrite(at + len + 1, [&](char* b, std::size_t) {
            std::memcpy(b + at, p_ + run, len);
            b[at + len] = plain;
            return at + len + 1;
          });
        }
        i_ += 2;
        run = i_;
        continue;
      }
    }
    if (out != nullptr) out->append(p_ + run, i_ - run);
    if (c == '"') {
      ++i_;
      return true;
    }
    if (c == '\\') {
      ++i_;
      if (!read_escape(out)) return false;
      run = i_;
      continue;
    }
    ++i_;
    return fail_at(Code::control_character);
  }
}

bool Scanner::read_hex4(std::uint32_t& value) {
  if (n_ - i_ < 4) {
    i_ = n_;
    return fail_at(Code::eof_string);
  }
  value = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    int h = text::hex_value(p_[i_ + static_cast<std::size_t>(k)]);
    if (h < 0) ok = false;
    value = value * 16 + static_cast<std::uint32_t>(h < 0 ? 0 : h);
  }
  i_ += 4;
  return ok || fail_at(Code::invalid_escape);
}

// The escape after a backslash that is not one of kOneCharEscapes: a \u
// escape (a surrogate pair as one), or a failure.
bool Scanner::read_escape(std::string* out) {
  if (i_ == n_) return fail_at(Code::eof_string);
  if (p_[i_++] != 'u') return fail_at(Code::invalid_escape);
  std::uint32_t cp = 0;
  if (!read_hex4(cp)) return false;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at(Code::lone_surrogate);
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    // A leading surrogate needs a \u escape of a trailing one.
    for (char want : {'\\', 'u'}) {
      if (i_ == n_) return fail_at(Code::eof_string);
      if (p_[i_++] != want) return fail_at(Code::unexpected_end_of_hex);
    }
    std::uint32_t low = 0;
    if (!read_hex4(low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return fail_at(Code::lone_surrogate);
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  if (out != nullptr) text::append_utf8(*out, cp);
  return true;
}

}  // namespace json
