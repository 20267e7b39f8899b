// UTF-8 decoding and the Unicode helpers over it. Character properties and the
// lower-case mapping come from ICU; everything else is plain byte work. Bytes
// that are not UTF-8 are read one at a time as characters of their own, so no
// helper fails or reads past the end.

#include "text/unicode.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include "text/ascii.h"

namespace text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// A character counts as non-printable in the escaped form when its general
// category is a control (Cc), format (Cf), surrogate (Cs), private-use (Co) or
// unassigned (Cn) one, a line or paragraph separator (Zl, Zp), or a space
// separator (Zs) other than U+0020. Everything else with a glyph of its own,
// letters, marks that do not extend a grapheme, symbols and punctuation of any
// script, stays as written so that messages remain readable.
bool is_non_printable(char32_t c) {
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    case U_SPACE_SEPARATOR:
      return c != U' ';
    default:
      return false;
  }
}

void append_hex_escape(std::string& out, char32_t c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kDigits[c & 0xF];
    c >>= 4;
  } while (c != 0);
  out += "\\u{";
  while (n > 0) out += buf[--n];
  out += '}';
}

}  // namespace

Utf8Char decode_utf8(std::string_view s, std::size_t pos) {
  const Utf8Char bad{kReplacement, 1, false};
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t size;
  char32_t cp;
  // Bounds of the second byte exclude overlongs (E0, F0) and surrogates (ED)
  // and values past U+10FFFF (F4), as in RFC 3629's table.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return bad;
  }
  if (s.size() - pos < size) return bad;
  const auto b1 = static_cast<unsigned char>(s[pos + 1]);
  if (b1 < lo || b1 > hi) return bad;
  cp = (cp << 6) | (b1 & 0x3F);
  for (std::size_t i = 2; i < size; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if (!is_continuation(b)) return bad;
    cp = (cp << 6) | (b & 0x3F);
  }
  return {cp, size, true};
}

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_unicode_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

std::string_view trim_unicode_whitespace_start(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    const Utf8Char ch = decode_utf8(s, pos);
    if (!ch.valid || !is_unicode_white_space(ch.code_point)) break;
    pos += ch.size;
  }
  return s.substr(pos);
}

std::string_view trim_unicode_whitespace(std::string_view s) {
  s = trim_unicode_whitespace_start(s);
  // UTF-8 cannot be read backwards safely once bad bytes are allowed, so the
  // end is found going forwards: it follows the last character that is not
  // white space.
  std::size_t pos = 0, end = 0;
  while (pos < s.size()) {
    const Utf8Char ch = decode_utf8(s, pos);
    pos += ch.size;
    if (!ch.valid || !is_unicode_white_space(ch.code_point)) end = pos;
  }
  return s.substr(0, end);
}

bool is_blank(std::string_view s) { return trim_unicode_whitespace_start(s).empty(); }

std::size_t char_count(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < s.size(); ++count) pos += decode_utf8(s, pos).size;
  return count;
}

bool is_kebab_case(std::string_view s) {
  bool segment_empty = true;
  for (const char c : s) {
    if (c == '-') {
      if (segment_empty) return false;
      segment_empty = true;
    } else if (is_ascii_lower(c) || is_ascii_digit(c)) {
      segment_empty = false;
    } else {
      return false;
    }
  }
  return !segment_empty;
}

std::string to_lower_full(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // ICU lengths are 32-bit; a longer text is mapped in pieces cut at
  // character boundaries, which could only lose the final-sigma context at a
  // cut.
  constexpr std::size_t kPiece = 1u << 30;
  for (std::size_t start = 0; start < s.size();) {
    std::size_t end = s.size();
    if (end - start > kPiece) {
      end = start + kPiece;
      while (end > start && is_continuation(static_cast<unsigned char>(s[end]))) --end;
      if (end == start) end = start + kPiece;
    }
    // The root locale ("") gives the full, language-neutral mapping, with
    // the context rule for a final Greek sigma. ICU copies ill-formed bytes
    // through unchanged.
    const std::size_t mark = out.size();
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    icu::CaseMap::utf8ToLower("", 0,
                              icu::StringPiece(s.data() + start, static_cast<int32_t>(end - start)),
                              sink, nullptr, status);
    if (U_FAILURE(status)) {
      out.resize(mark);
      out.append(s.substr(start, end - start));
    }
    start = end;
  }
  return out;
}

std::string escaped_form(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t pos = 0; pos < s.size();) {
    const Utf8Char ch = decode_utf8(s, pos);
    const char32_t c = ch.code_point;
    switch (c) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\0':
        out += "\\0";
        break;
      default:
        if (!ch.valid) {
          // A byte that is not UTF-8 shows as the replacement character, so
          // the message itself stays valid UTF-8.
          append_utf8(out, kReplacement);
        } else if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND) ||
                   is_non_printable(c)) {
          append_hex_escape(out, c);
        } else {
          out.append(s.substr(pos, ch.size));
        }
    }
    pos += ch.size;
  }
  out += '"';
  return out;
}

bool is_valid_utf8(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    const Utf8Char ch = decode_utf8(s, pos);
    if (!ch.valid) return false;
    pos += ch.size;
  }
  return true;
}

}  // namespace text
