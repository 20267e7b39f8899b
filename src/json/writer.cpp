// The JSON writers: string escapes, the layout of doubles and the compact
// and indented forms of a JsonValue.

#include "json/writer.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "json/sink.h"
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

using detail::Sink;

// The escaped bytes of s, without the quotes.
void put_escaped(Sink& out, std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = detail::find_string_special<false>(p, 0, n); i < n;
       i = detail::find_string_special<false>(p, run, n)) {
    char* w = out.room(i - run + 6);
    std::memcpy(w, p + run, i - run);
    w += i - run;
    auto c = static_cast<unsigned char>(p[i]);
    const char e = kEscapes[c];
    w[0] = '\\';
    w[1] = e;
    if (e == 'u') {
      w[2] = '0';
      w[3] = '0';
      w[4] = kHexDigits[c >> 4];
      w[5] = kHexDigits[c & 0xF];
      out.advance(i - run + 6);
    } else {
      out.advance(i - run + 2);
    }
    run = i + 1;
  }
  out.put(s.substr(run));
}

// The quoted string whose first byte to escape is at special.
void put_escaped_string(Sink& out, std::string_view s, std::size_t special) {
  char* w = out.room(special + 1);
  w[0] = '"';
  std::memcpy(w + 1, s.data(), special);  // the plain bytes already searched
  out.advance(special + 1);
  put_escaped(out, s.substr(special));
  out.put('"');
}

void put_string(Sink& out, std::string_view s) {
  const std::size_t n = s.size();
  const std::size_t special = detail::find_string_special<false>(s.data(), 0, n);
  if (special != n) return put_escaped_string(out, s, special);
  // Nothing to escape, the usual case: the quoted text in one step.
  char* w = out.room(n + 2);
  w[0] = '"';
  std::memcpy(w + 1, s.data(), n);
  w[n + 1] = '"';
  out.advance(n + 2);
}

// A member's key with the byte before it ('{' or ',') and the ':' after it;
// a plain key, the usual one, in one step.
void put_key(Sink& out, char lead, std::string_view key) {
  const std::size_t n = key.size();
  const std::size_t special = detail::find_string_special<false>(key.data(), 0, n);
  if (special != n) {
    out.put(lead);
    put_escaped_string(out, key, special);
    out.put(':');
    return;
  }
  char* w = out.room(n + 4);
  w[0] = lead;
  w[1] = '"';
  std::memcpy(w + 2, key.data(), n);
  w[n + 2] = '"';
  w[n + 3] = ':';
  out.advance(n + 4);
}

template <class Integer>
void put_integer(Sink& out, Integer v) {
  constexpr std::size_t kMaxDigits = 20;  // and a sign
  char* w = out.room(kMaxDigits + 1);
  out.advance(static_cast<std::size_t>(std::to_chars(w, w + kMaxDigits + 1, v).ptr - w));
}

// Room for any double write_double lays out: a sign, seventeen digits and
// "0.0000" or a point and "e-308".
constexpr std::size_t kMaxDoubleSize = 32;

// The shortest digits that read back exactly, laid out by the decimal
// exponent x of the leading digit: plain for x from -5 to 15 (with ".0" on an
// integral value), otherwise as the digits with a point after the first,
// "e" and x ("1e16", "1.5e-7"). Gives the number of bytes written at w.
std::size_t write_double(char* w, double d) {
  if (!std::isfinite(d)) {
    std::memcpy(w, "null", 4);
    return 4;
  }
  if (d == 0) {
    if (std::signbit(d)) {
      std::memcpy(w, "-0.0", 4);
      return 4;
    }
    std::memcpy(w, "0.0", 3);
    return 3;
  }
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  // buf holds [-]D[.DDD]e(+|-)XX.
  char* const start = w;
  const char* p = buf;
  if (*p == '-') {
    *w++ = '-';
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
  const auto put = [&w](const char* from, int count) {
    std::memcpy(w, from, static_cast<std::size_t>(count));
    w += count;
  };
  const auto zeros = [&w](int count) {
    std::memset(w, '0', static_cast<std::size_t>(count));
    w += count;
  };
  if (len <= kk && kk <= 16) {
    put(digits, len);
    zeros(kk - len);
    put(".0", 2);
  } else if (0 < kk && kk <= 16) {
    put(digits, kk);
    *w++ = '.';
    put(digits + kk, len - kk);
  } else if (-5 < kk && kk <= 0) {
    put("0.", 2);
    zeros(-kk);
    put(digits, len);
  } else {
    *w++ = digits[0];
    if (len > 1) {
      *w++ = '.';
      put(digits + 1, len - 1);
    }
    *w++ = 'e';
    w = std::to_chars(w, w + 8, kk - 1).ptr;
  }
  return static_cast<std::size_t>(w - start);
}

void put_compact(Sink& out, const JsonValue& v) {
  switch (v.kind()) {
    case JsonKind::null: out.put("null"); break;
    case JsonKind::boolean: out.put(v.as_bool() ? std::string_view("true") : std::string_view("false")); break;
    case JsonKind::unsigned_integer: put_integer(out, v.as_unsigned()); break;
    case JsonKind::signed_integer: put_integer(out, v.as_signed()); break;
    case JsonKind::floating: out.advance(write_double(out.room(kMaxDoubleSize), v.as_floating())); break;
    case JsonKind::string: put_string(out, v.as_string()); break;
    case JsonKind::array: {
      out.put('[');
      bool first = true;
      for (const auto& item : v.as_array()) {
        if (!first) out.put(',');
        first = false;
        put_compact(out, item);
      }
      out.put(']');
      break;
    }
    case JsonKind::object: {
      if (v.as_object().empty()) {
        out.put("{}");
        break;
      }
      char lead = '{';
      for (const auto& [key, member] : v.as_object()) {
        put_key(out, lead, key);
        lead = ',';
        put_compact(out, member);
      }
      out.put('}');
      break;
    }
  }
}

void put_newline_indent(Sink& out, int level) {
  const auto spaces = static_cast<std::size_t>(level) * 2;
  char* w = out.room(spaces + 1);
  w[0] = '\n';
  std::memset(w + 1, ' ', spaces);
  out.advance(spaces + 1);
}

void put_indented(Sink& out, const JsonValue& v, int level) {
  if (v.is_array() && !v.as_array().empty()) {
    out.put('[');
    bool first = true;
    for (const auto& item : v.as_array()) {
      if (!first) out.put(',');
      first = false;
      put_newline_indent(out, level + 1);
      put_indented(out, item, level + 1);
    }
    put_newline_indent(out, level);
    out.put(']');
  } else if (v.is_object() && !v.as_object().empty()) {
    out.put('{');
    bool first = true;
    for (const auto& [key, member] : v.as_object()) {
      if (!first) out.put(',');
      first = false;
      put_newline_indent(out, level + 1);
      put_string(out, key);
      out.put(": ");
      put_indented(out, member, level + 1);
    }
    put_newline_indent(out, level);
    out.put('}');
  } else {
    put_compact(out, v);
  }
}

}  // namespace

void write_json_string(std::string& out, std::string_view s) {
  Sink sink(out);
  put_string(sink, s);
}

void write_json_string(std::string& out, std::span<const std::string_view> pieces) {
  Sink sink(out);
  sink.put('"');
  for (std::string_view piece : pieces) put_escaped(sink, piece);
  sink.put('"');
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

void write_json_double(std::string& out, double d) {
  char buf[kMaxDoubleSize];
  out.append(buf, write_double(buf, d));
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

void write_json(std::string& out, const JsonValue& v) {
  Sink sink(out);
  put_compact(sink, v);
}

void write_json_indented(std::string& out, const JsonValue& v) {
  Sink sink(out);
  put_indented(sink, v, 0);
}

}  // namespace json
