// The Unicode helpers over UTF-8 decoding (decode_utf8 itself is inline in
// unicode.h). Character properties and the lower-case mapping come from the
// tables of unicode_tables.h; everything else is plain byte work. Bytes that
// are not UTF-8 are read one at a time as characters of their own, so no
// helper fails or reads past the end.

#include "text/unicode.h"

#include <cstdint>
#include <cstring>

#include "text/ascii.h"
#include "text/unicode_tables.h"

namespace text {

namespace {

// A character is shown by code point in the escaped form when it extends a
// grapheme (a combining mark would otherwise join the quote or the character
// before it) or is non-printable: a control, format, surrogate, private-use
// or unassigned character, a line or paragraph separator, or a space other
// than U+0020. Everything else with a glyph of its own, letters, symbols and
// punctuation of any script, stays as written so that messages remain
// readable.
bool needs_escape(char32_t c) {
  if (c < 0x80) return c < 0x20 || c == 0x7F;
  return tables::is_grapheme_extend(c) || tables::is_non_printable(c);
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

// The character that ends at byte offset end (0 < end <= s.size()), read as
// decode_utf8 reads it going forwards: invalid when the bytes before end are
// not the whole of one valid sequence.
Utf8Char decode_utf8_before(std::string_view s, std::size_t end) {
  std::size_t start = end - 1;
  while (start > 0 && end - start < 4 && is_utf8_continuation(s[start])) --start;
  const Utf8Char ch = decode_utf8(s, start);
  if (!ch.valid || start + ch.size != end) return {kReplacement, 1, false};
  return ch;
}

// The final-sigma rule: U+03A3 lower-cases to U+03C2 when it is preceded by
// a cased character and not followed by one, looking past case-ignorable
// characters on either side (apostrophes, the soft hyphen, combining marks).
// A character that is both cased and case-ignorable (U+0345, modifier
// letters such as U+02B0) is passed over as case-ignorable, and a byte that
// is not UTF-8 ends the search as the end of the text does.
enum class CaseContext { cased, ignorable, other };

CaseContext case_context(const Utf8Char& ch) {
  if (!ch.valid) return CaseContext::other;
  if (tables::is_case_ignorable(ch.code_point)) return CaseContext::ignorable;
  return tables::is_cased(ch.code_point) ? CaseContext::cased : CaseContext::other;
}

bool cased_after(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    const Utf8Char ch = decode_utf8(s, pos);
    const CaseContext context = case_context(ch);
    if (context != CaseContext::ignorable) return context == CaseContext::cased;
    pos += ch.size;
  }
  return false;
}

bool cased_before(std::string_view s, std::size_t end) {
  while (end > 0) {
    const Utf8Char ch = decode_utf8_before(s, end);
    const CaseContext context = case_context(ch);
    if (context != CaseContext::ignorable) return context == CaseContext::cased;
    end -= ch.size;
  }
  return false;
}

// Eight bytes of ASCII at a time: the result has the high bit set in each
// byte of w that is an upper-case ASCII letter or not ASCII. With the high
// bits cleared first, neither sum carries into the next byte; x + 0x3F
// reaches 0x80 from 'A' on and x + 0x25 from 'Z' + 1 on.
constexpr std::uint64_t kEveryByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = kEveryByte * 0x80;

std::uint64_t load8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

std::uint64_t upper_or_non_ascii(std::uint64_t w) {
  const std::uint64_t low = w & ~kHighBits;
  return (((low + kEveryByte * 0x3F) ^ (low + kEveryByte * 0x25)) | w) & kHighBits;
}

// Appends the full lower-case form of piece. Bytes that are not UTF-8 and
// characters without a lower-case form are copied through in runs; ASCII is
// lowered a run at a time.
void append_lower(std::string& out, std::string_view piece) {
  const char* const data = piece.data();
  const std::size_t n = piece.size();
  std::size_t copied = 0;  // piece[0, copied) is in out
  std::size_t pos = 0;
  while (pos < n) {
    while (n - pos >= 8 && upper_or_non_ascii(load8(data + pos)) == 0) pos += 8;
    if (pos == n) break;
    const auto b = static_cast<unsigned char>(data[pos]);
    if (b < 0x80) {
      if (b < 'A' || b > 'Z') {
        ++pos;
        continue;
      }
      std::size_t end = pos + 1;
      while (n - end >= 8 && (load8(data + end) & kHighBits) == 0) end += 8;
      while (end < n && static_cast<unsigned char>(data[end]) < 0x80) ++end;
      out.append(piece, copied, end - copied);
      char* const last = out.data() + out.size();
      for (char* p = last - (end - pos); p != last; ++p) {
        *p = static_cast<char>(*p + (static_cast<unsigned char>(*p - 'A') < 26 ? 'a' - 'A' : 0));
      }
      copied = pos = end;
      continue;
    }
    const Utf8Char ch = decode_utf8(piece, pos);
    if (!ch.valid) {
      ++pos;
      continue;
    }
    tables::LowerForm form = tables::lower_form(ch.code_point);
    if (ch.code_point == 0x3A3 && !cased_after(piece, pos + ch.size) && cased_before(piece, pos)) {
      form.code_point = 0x3C2;
    }
    if (form.code_point != ch.code_point || !form.text.empty()) {
      out.append(piece, copied, pos - copied);
      if (form.text.empty()) {
        append_utf8(out, form.code_point);
      } else {
        out.append(form.text);
      }
      copied = pos + ch.size;
    }
    pos += ch.size;
  }
  out.append(piece, copied, n - copied);
}

}  // namespace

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

bool is_unicode_white_space(char32_t c) {
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return tables::is_white_space(c);
}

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
  // An ASCII byte is a character of its own (no sequence, good or bad, takes
  // it in), so a text whose last byte is ASCII and no white space ends there.
  if (!s.empty()) {
    const auto last = static_cast<unsigned char>(s.back());
    if (last < 0x80 && !is_unicode_white_space(last)) return s;
  }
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
  // A text over 1 GiB is mapped in pieces cut at character boundaries, and
  // the final-sigma rule sees no further than its own piece, as when ICU,
  // whose lengths are 32-bit, did the mapping: such texts keep the forms
  // they had.
  constexpr std::size_t kPiece = 1u << 30;
  for (std::size_t start = 0; start < s.size();) {
    std::size_t end = s.size();
    if (end - start > kPiece) {
      end = start + kPiece;
      while (end > start && is_utf8_continuation(s[end])) --end;
      if (end == start) end = start + kPiece;
    }
    append_lower(out, s.substr(start, end - start));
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
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\t': out += "\\t"; break;
      case U'\r': out += "\\r"; break;
      case U'\n': out += "\\n"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (!ch.valid) {
          // A byte that is not UTF-8 shows as the replacement character, so
          // the message itself stays valid UTF-8.
          append_utf8(out, kReplacement);
        } else if (needs_escape(c)) {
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
