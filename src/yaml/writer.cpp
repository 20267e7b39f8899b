// The block-style YAML writer. Layout, for a mapping at indent n:
//
//   key: scalar            scalars, {} and [] follow the key on its line
//   key:
//     nested: mapping      non-empty collections start on the next line,
//   list:                  n + 2 columns in
//     - item
//     - nested: mapping    a collection inside a sequence starts after "- "
//       more: keys
//   ? "a key too long for an implicit key"
//   : value
//
// Texts take the first style that reads back as the same text: plain, then
// single quotes, then double quotes with escapes (the only style that can
// hold line breaks and characters YAML does not print). Plain is kept only
// where no reader we know of would resolve the scalar to another kind; the
// grammar of what those readers resolve stands before the tests of it.

#include "yaml/writer.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "json/writer.h"
#include "text/ascii.h"
#include "text/unicode.h"
#include "yaml/messages.h"
#include "yaml/scalars.h"

namespace yaml {

namespace {

// The reader ends an implicit key that runs past 1024 characters; longer
// written keys go in the explicit "? " form. Counting bytes keeps the test
// on the safe side.
constexpr std::size_t kImplicitKeyBytes = 1000;

enum class Quoting { plain, single, dbl };

// Characters that a double-quoted escape must carry: C0 controls (tab and
// line breaks included), DEL, C1 controls, the Unicode line and paragraph
// separators, the byte-order mark and the two non-characters at the top of
// the basic plane.
bool needs_escape(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF || c == 0xFFFE ||
         c == 0xFFFF;
}

bool is_indicator(char c) {
  switch (c) {
    case '-':
    case '?':
    case ':':
    case ',':
    case '[':
    case ']':
    case '{':
    case '}':
    case '#':
    case '&':
    case '*':
    case '!':
    case '|':
    case '>':
    case '\'':
    case '"':
    case '%':
    case '@':
    case '`': return true;
    default: return false;
  }
}

// True when s is not empty and every byte passes the test.
template <typename Test>
bool only(std::string_view s, Test test) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!test(c)) return false;
  }
  return true;
}

bool is_digit_or_underscore(char c) { return text::is_ascii_digit(c) || c == '_'; }

// Consumes up to `max` digits from s[i]; true when there were at least `min`.
bool digits(std::string_view s, std::size_t& i, std::size_t min, std::size_t max) {
  std::size_t n = 0;
  while (i < s.size() && n < max && text::is_ascii_digit(s[i])) ++i, ++n;
  return n >= min;
}

// What readers of YAML 1.1 with the usual resolvers, and of the YAML 1.2
// core schema, take a plain scalar for beyond our own untyped rules (which
// are tried first and already cover null, the booleans y, n, yes, no, on,
// off, true and false in any letter case, infinities and not-a-number).
// A scalar matching any of these is quoted:
//
//   value       =
//   timestamp   dddd-dd-dd
//               dddd-d?d-d?d ( [Tt] | ' '+ ) d?d:dd:dd ( . d* )? ( ' '* ( Z | [-+] d?d ( :dd )? ) )?
//   integer     [-+]? ( 0b [01_]+ | 0o [0-7_]+ | 0x [0-9a-fA-F_]+ | [0-9_]+ )
//                 (the unsigned forms must start with a digit)
//               [-+]? [1-9] [0-9_]* ( : [0-5]? [0-9] )+          sexagesimal
//   float       [-+]? [0-9] [0-9_]* ( : [0-5]? [0-9] )+ . [0-9_]*   sexagesimal
//               [-+]? [0-9] [0-9_]* ( . [0-9_]* )? ( [eE] [-+]? [0-9]+ )?
//               [-+]? . [0-9_]+ ( [eE] [-+] [0-9]+ )?
//               [-+]? . [0-9]+ [eE] [0-9]+
//
// Tabs never reach this test: texts holding one are double-quoted.
bool is_timestamp(std::string_view s) {
  std::size_t i = 0;
  if (!digits(s, i, 4, 4) || i == s.size() || s[i++] != '-') return false;
  if (s.size() == 10 && digits(s, i, 2, 2) && i < s.size() && s[i++] == '-' && digits(s, i, 2, 2)) return true;
  i = 5;
  if (!digits(s, i, 1, 2) || i == s.size() || s[i++] != '-' || !digits(s, i, 1, 2) || i == s.size()) return false;
  if (s[i] == 'T' || s[i] == 't') {
    ++i;
  } else if (s[i] == ' ') {
    while (i < s.size() && s[i] == ' ') ++i;
  } else {
    return false;
  }
  if (!digits(s, i, 1, 2)) return false;
  for (int part = 0; part < 2; ++part) {
    if (i == s.size() || s[i++] != ':' || !digits(s, i, 2, 2)) return false;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    digits(s, i, 0, s.size());
  }
  while (i < s.size() && s[i] == ' ') ++i;
  if (i == s.size()) return true;
  if (s[i] == 'Z') return i + 1 == s.size();
  if (s[i] != '+' && s[i] != '-') return false;
  ++i;
  if (!digits(s, i, 1, 2)) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!digits(s, i, 2, 2)) return false;
  }
  return i == s.size();
}

bool is_number_elsewhere(std::string_view s) {
  std::string_view r = s;
  if (!r.empty() && (r[0] == '+' || r[0] == '-')) r.remove_prefix(1);
  if (r.empty()) return false;
  if (r.size() >= 2 && r[0] == '0' && (r[1] == 'b' || r[1] == 'o' || r[1] == 'x')) {
    std::string_view body = r.substr(2);
    if (r[1] == 'b') return only(body, [](char c) { return c == '0' || c == '1' || c == '_'; });
    if (r[1] == 'o') return only(body, [](char c) { return (c >= '0' && c <= '7') || c == '_'; });
    return only(body, [](char c) { return text::is_ascii_hex(c) || c == '_'; });
  }
  // An unsigned scalar must start with a digit: readers pick resolvers by the
  // first character, and none is listed under '_'.
  if (only(r, is_digit_or_underscore)) return r.data() != s.data() || text::is_ascii_digit(r[0]);
  std::size_t i = 0;
  if (r[0] == '.') {
    std::string_view body = r.substr(1);
    std::size_t e = body.find_first_of("eE");
    std::string_view mantissa = body.substr(0, e);
    if (!only(mantissa, is_digit_or_underscore)) return false;
    if (e == std::string_view::npos) return true;
    std::string_view exponent = body.substr(e + 1);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
      return only(exponent.substr(1), text::is_ascii_digit);
    }
    return only(exponent, text::is_ascii_digit) && only(mantissa, text::is_ascii_digit);
  }
  if (!text::is_ascii_digit(r[0])) return false;
  while (i < r.size() && is_digit_or_underscore(r[i])) ++i;
  if (i < r.size() && r[i] == ':') {
    while (i < r.size() && r[i] == ':') {
      ++i;
      if (i + 1 < r.size() && r[i] >= '0' && r[i] <= '5' && text::is_ascii_digit(r[i + 1])) {
        i += 2;
      } else if (i < r.size() && text::is_ascii_digit(r[i])) {
        ++i;
      } else {
        return false;
      }
    }
    if (i == r.size()) return r[0] != '0';
    return r[i] == '.' && (i + 1 == r.size() || only(r.substr(i + 1), is_digit_or_underscore));
  }
  if (i < r.size() && r[i] == '.') {
    ++i;
    while (i < r.size() && is_digit_or_underscore(r[i])) ++i;
  }
  if (i < r.size() && (r[i] == 'e' || r[i] == 'E')) {
    ++i;
    if (i < r.size() && (r[i] == '+' || r[i] == '-')) ++i;
    return only(r.substr(i), text::is_ascii_digit);
  }
  return i == r.size();
}

bool other_readers_resolve(std::string_view s) { return s == "=" || is_timestamp(s) || is_number_elsewhere(s); }

// A plain scalar holding s reads back as the text s: it is not empty, starts
// with no indicator or blank, cannot be taken for a document marker, holds no
// ": " or " #" and ends in neither ':' nor a blank, and neither our untyped
// rules nor other readers resolve it to another kind. Tabs and line breaks
// never get here (they need escapes). A plain "<<" is a merge key to us and,
// in the YAML merge type, a merge value anywhere, so it is always quoted.
bool plain_reads_back(std::string_view s, const YamlParseOptions& options) {
  if (s.empty() || is_indicator(s.front()) || s.front() == ' ' || s.back() == ' ' || s.back() == ':') return false;
  if (s.starts_with("...")) return false;
  if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos) return false;
  if (s == "<<") return false;
  if (detail::classify_scalar_text(s, ScalarStyle::plain, {}, options).kind != ScalarKind::text) return false;
  return !other_readers_resolve(s);
}

const char kHex[] = "0123456789ABCDEF";

void append_escape(std::string& out, char32_t c) {
  switch (c) {
    case 0x00: out += "\\0"; return;
    case 0x07: out += "\\a"; return;
    case 0x08: out += "\\b"; return;
    case 0x09: out += "\\t"; return;
    case 0x0A: out += "\\n"; return;
    case 0x0B: out += "\\v"; return;
    case 0x0C: out += "\\f"; return;
    case 0x0D: out += "\\r"; return;
    case 0x1B: out += "\\e"; return;
    default: break;
  }
  int digits = c <= 0xFF ? 2 : 4;
  out += digits == 2 ? "\\x" : "\\u";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
}

// A double in the JSON form, with the exponent form made explicit: a point
// in the mantissa and a sign on the exponent (1e16 becomes 1.0e+16), which
// YAML 1.1 readers need to see a floating-point number. The digits stay the
// shortest that read back exactly.
void append_double(std::string& out, double d) {
  const std::size_t start = out.size();
  json::write_json_double(out, d);
  std::size_t e = out.find('e', start);
  if (e == std::string::npos) return;
  if (out[e + 1] != '-') out.insert(e + 1, 1, '+');
  if (out.find('.', start) == std::string::npos) out.insert(e, ".0");
}

class Writer {
 public:
  // `read_back` as applied_options gives it.
  Writer(std::string& out, const YamlParseOptions& read_back, std::size_t byte_limit)
      : out_(out), options_(read_back), byte_limit_(byte_limit) {}

  bool mapping(const json::JsonObject& o, std::size_t indent, bool inline_first);
  bool sequence(const json::JsonArray& a, std::size_t indent, bool inline_first);
  // The reader counts every scalar, alias and collection start as a node,
  // and the content of every scalar toward its scalar bytes.
  bool node();
  bool within_byte_limit();

  const std::string& error() const { return error_; }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  void pad(std::size_t indent) { out_.append(indent, ' '); }
  bool scalar_node(std::size_t bytes);
  // A scalar, {} or []; false for a non-empty collection.
  bool is_inline(const json::JsonValue& v) const;
  // Writes and counts one scalar, {} or [].
  bool scalar(const json::JsonValue& v);
  bool text(std::string_view s);
  // What follows "key:" or "? key\n:", up to and including its line feed.
  bool value_after_colon(const json::JsonValue& v, std::size_t indent);
  bool item(const json::JsonValue& v, std::size_t indent);

  std::string& out_;
  const YamlParseOptions& options_;
  std::size_t byte_limit_;
  std::uint64_t nodes_ = 0;
  std::uint64_t scalar_bytes_ = 0;
  std::string error_;
};

bool Writer::node() {
  if (++nodes_ > options_.node_limit) return fail(msg::budget_breached(msg::kNodes, options_.node_limit, nodes_));
  return true;
}

// The reader tests the scalar bytes before the node count.
bool Writer::scalar_node(std::size_t bytes) {
  scalar_bytes_ += bytes;
  if (scalar_bytes_ > options_.scalar_byte_limit) {
    return fail(msg::budget_breached(msg::kScalarBytes, options_.scalar_byte_limit, scalar_bytes_));
  }
  return node();
}

bool Writer::within_byte_limit() {
  if (out_.size() <= byte_limit_) return true;
  return fail(msg::write_too_long(byte_limit_));
}

bool Writer::is_inline(const json::JsonValue& v) const {
  if (v.is_object()) return v.as_object().empty();
  if (v.is_array()) return v.as_array().empty();
  return true;
}

bool Writer::scalar(const json::JsonValue& v) {
  const std::size_t start = out_.size();
  switch (v.kind()) {
    case json::JsonKind::null: out_ += "null"; break;
    case json::JsonKind::boolean: out_ += v.as_bool() ? "true" : "false"; break;
    case json::JsonKind::unsigned_integer: json::write_json_unsigned(out_, v.as_unsigned()); break;
    case json::JsonKind::signed_integer:
      // A signed zero was read from -0; writing it so keeps its kind.
      if (v.as_signed() == 0) {
        out_ += "-0";
      } else {
        json::write_json_signed(out_, v.as_signed());
      }
      break;
    case json::JsonKind::floating:
      // Our reader refuses infinities and not-a-number, so they have no form.
      if (!std::isfinite(v.as_floating())) return fail(std::string(msg::kWriteNonFinite));
      // The form always holds a '.', so it reads back as a floating-point
      // number, never as an integer.
      append_double(out_, v.as_floating());
      break;
    case json::JsonKind::string:
      if (!text(v.as_string())) return false;
      return scalar_node(v.as_string().size()) && within_byte_limit();
    case json::JsonKind::array: out_ += "[]"; return node();
    case json::JsonKind::object: out_ += "{}"; return node();
  }
  return scalar_node(out_.size() - start) && within_byte_limit();
}

bool Writer::text(std::string_view s) {
  Quoting quoting = Quoting::plain;
  for (std::size_t i = 0; i < s.size();) {
    text::Utf8Char c = text::decode_utf8(s, i);
    if (!c.valid) return fail(std::string(msg::kWriteNotUtf8));
    if (needs_escape(c.code_point)) quoting = Quoting::dbl;
    i += c.size;
  }
  if (quoting == Quoting::plain && !plain_reads_back(s, options_)) quoting = Quoting::single;
  switch (quoting) {
    case Quoting::plain: out_ += s; break;
    case Quoting::single:
      out_ += '\'';
      for (char c : s) {
        if (c == '\'') out_ += '\'';
        out_ += c;
      }
      out_ += '\'';
      break;
    case Quoting::dbl:
      out_ += '"';
      for (std::size_t i = 0; i < s.size();) {
        text::Utf8Char c = text::decode_utf8(s, i);
        if (c.code_point == '"' || c.code_point == '\\') {
          out_ += '\\';
          out_ += static_cast<char>(c.code_point);
        } else if (needs_escape(c.code_point)) {
          append_escape(out_, c.code_point);
        } else {
          out_.append(s.substr(i, c.size));
        }
        i += c.size;
      }
      out_ += '"';
      break;
  }
  return true;
}

bool Writer::value_after_colon(const json::JsonValue& v, std::size_t indent) {
  if (is_inline(v)) {
    out_ += ' ';
    if (!scalar(v)) return false;
    out_ += '\n';
    return true;
  }
  out_ += '\n';
  if (!node()) return false;
  if (v.is_object()) return mapping(v.as_object(), indent + 2, false);
  return sequence(v.as_array(), indent + 2, false);
}

bool Writer::mapping(const json::JsonObject& o, std::size_t indent, bool inline_first) {
  bool first = true;
  for (const auto& [key, value] : o) {
    if (!(first && inline_first)) pad(indent);
    first = false;
    std::size_t key_start = out_.size();
    if (!text(key) || !scalar_node(key.size()) || !within_byte_limit()) return false;
    if (out_.size() - key_start > kImplicitKeyBytes) {
      out_.insert(key_start, "? ");
      out_ += '\n';
      pad(indent);
    }
    out_ += ':';
    if (!value_after_colon(value, indent)) return false;
  }
  return true;
}

bool Writer::item(const json::JsonValue& v, std::size_t indent) {
  if (is_inline(v)) {
    if (!scalar(v)) return false;
    out_ += '\n';
    return true;
  }
  if (!node()) return false;
  if (v.is_object()) return mapping(v.as_object(), indent + 2, true);
  return sequence(v.as_array(), indent + 2, true);
}

bool Writer::sequence(const json::JsonArray& a, std::size_t indent, bool inline_first) {
  bool first = true;
  for (const json::JsonValue& v : a) {
    if (!(first && inline_first)) pad(indent);
    first = false;
    out_ += "- ";
    if (!item(v, indent)) return false;
  }
  return true;
}

}  // namespace

text::Result<std::string> write_yaml_mapping(const json::JsonObject& mapping, const YamlParseOptions& read_back,
                                             std::size_t byte_limit) {
  std::optional<YamlParseOptions> lifted;
  std::string out;
  Writer writer(out, detail::applied_options(read_back, lifted), byte_limit);
  if (!writer.node()) return text::unexpected(writer.error());
  if (mapping.empty()) {
    out = "{}\n";
  } else if (!writer.mapping(mapping, 0, false)) {
    return text::unexpected(writer.error());
  }
  if (!writer.within_byte_limit()) return text::unexpected(writer.error());
  return out;
}

}  // namespace yaml
