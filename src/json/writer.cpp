// The JSON writers: string escapes, the layout of doubles and the compact
// and indented forms of a JsonValue.

#include "json/writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "json/string_scan.h"

namespace json {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// For each byte: 0 when it is written as it is, otherwise the letter after
// the backslash ('u' for the \u00xx form).
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[static_cast<std::size_t>(c)] = 'u';
  for (const auto& e : detail::kShortEscapes) t[static_cast<unsigned char>(e.byte)] = e.letter;
  return t;
}();

void write_compact(std::string& out, const JsonValue& v);

void write_scalar(std::string& out, const JsonValue& v) {
  switch (v.kind()) {
    case JsonKind::null: out += "null"; break;
    case JsonKind::boolean: out += v.as_bool() ? "true" : "false"; break;
    case JsonKind::unsigned_integer: write_json_unsigned(out, v.as_unsigned()); break;
    case JsonKind::signed_integer: write_json_signed(out, v.as_signed()); break;
    case JsonKind::floating: write_json_double(out, v.as_floating()); break;
    case JsonKind::string: write_json_string(out, v.as_string()); break;
    default: break;
  }
}

void write_compact(std::string& out, const JsonValue& v) {
  if (v.is_array()) {
    out.push_back('[');
    bool first = true;
    for (const auto& item : v.as_array()) {
      if (!first) out.push_back(',');
      first = false;
      write_compact(out, item);
    }
    out.push_back(']');
  } else if (v.is_object()) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, member] : v.as_object()) {
      if (!first) out.push_back(',');
      first = false;
      write_json_string(out, key);
      out.push_back(':');
      write_compact(out, member);
    }
    out.push_back('}');
  } else {
    write_scalar(out, v);
  }
}

void write_newline_indent(std::string& out, int level) {
  out.push_back('\n');
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

void write_indented(std::string& out, const JsonValue& v, int level) {
  if (v.is_array() && !v.as_array().empty()) {
    out.push_back('[');
    bool first = true;
    for (const auto& item : v.as_array()) {
      if (!first) out.push_back(',');
      first = false;
      write_newline_indent(out, level + 1);
      write_indented(out, item, level + 1);
    }
    write_newline_indent(out, level);
    out.push_back(']');
  } else if (v.is_object() && !v.as_object().empty()) {
    out.push_back('{');
    bool first = true;
    for (const auto& [key, member] : v.as_object()) {
      if (!first) out.push_back(',');
      first = false;
      write_newline_indent(out, level + 1);
      write_json_string(out, key);
      out += ": ";
      write_indented(out, member, level + 1);
    }
    write_newline_indent(out, level);
    out.push_back('}');
  } else {
    write_compact(out, v);
  }
}

// The escaped bytes of s, without the quotes.
void write_escaped(std::string& out, std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = detail::find_string_special<false>(p, 0, n); i < n;
       i = detail::find_string_special<false>(p, run, n)) {
    out.append(p + run, i - run);
    auto c = static_cast<unsigned char>(p[i]);
    char e = kEscapes[c];
    if (e == 'u') {
      const char buf[6] = {'\\', 'u', '0', '0', kHexDigits[c >> 4], kHexDigits[c & 0xF]};
      out.append(buf, 6);
    } else {
      const char buf[2] = {'\\', e};
      out.append(buf, 2);
    }
    run = i + 1;
  }
  out.append(p + run, n - run);
}

}  // namespace

void write_json_string(std::string& out, std::string_view s) {
  const std::size_t special = detail::find_string_special<false>(s.data(), 0, s.size());
  if (special == s.size()) {
    // Nothing to escape, the usual case: the quoted text in one step. The
    // size handed to the callback is not used: libstdc++ 12 hands over the
    // grown capacity instead.
    const std::size_t at = out.size();
    const std::size_t size = at + s.size() + 2;
    out.resize_and_overwrite(size, [&](char* p, std::size_t) {
      p[at] = '"';
      std::memcpy(p + at + 1, s.data(), s.size());
      p[size - 1] = '"';
      return size;
    });
    return;
  }
  out.push_back('"');
  out.append(s.substr(0, special));  // the plain bytes already searched
  write_escaped(out, s.substr(special));
  out.push_back('"');
}

void write_json_string(std::string& out, std::span<const std::string_view> pieces) {
  out.push_back('"');
  for (std::string_view piece : pieces) write_escaped(out, piece);
  out.push_back('"');
}

std::size_t json_string_size(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  std::size_t size = n + 2;
  for (std::size_t i = detail::find_string_special<false>(p, 0, n); i < n;
       i = detail::find_string_special<false>(p, i + 1, n)) {
    size += kEscapes[static_cast<unsigned char>(p[i])] == 'u' ? 5 : 1;
  }
  return size;
}

// The shortest digits that read back exactly, laid out by the decimal
// exponent x of the leading digit: plain for x from -5 to 15 (with ".0" on an
// integral value), otherwise as the digits with a point after the first,
// "e" and x ("1e16", "1.5e-7").
void write_json_double(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  // buf holds [-]D[.DDD]e(+|-)XX.
  const char* p = buf;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  char digits[20];
  int len = 0;
  while (*p != 'e') {
    if (*p != '.') digits[len++] = *p;
    ++p;
  }
  ++p;  // the 'e'
  if (*p == '+') ++p;
  int exponent = 0;
  std::from_chars(p, r.ptr, exponent);
  const int kk = exponent + 1;  // digits[0] stands for 10^(kk-1)
  if (len <= kk && kk <= 16) {
    out.append(digits, static_cast<std::size_t>(len));
    out.append(static_cast<std::size_t>(kk - len), '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out.append(digits, static_cast<std::size_t>(kk));
    out.push_back('.');
    out.append(digits + kk, static_cast<std::size_t>(len - kk));
  } else if (-5 < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out.append(digits, static_cast<std::size_t>(len));
  } else {
    out.push_back(digits[0]);
    if (len > 1) {
      out.push_back('.');
      out.append(digits + 1, static_cast<std::size_t>(len - 1));
    }
    out.push_back('e');
    write_json_signed(out, kk - 1);
  }
}

void write_json_unsigned(std::string& out, std::uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void write_json_signed(std::string& out, std::int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void write_json(std::string& out, const JsonValue& v) { write_compact(out, v); }

void write_json_indented(std::string& out, const JsonValue& v) { write_indented(out, v, 0); }

}  // namespace json
