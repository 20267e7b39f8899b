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
// hold line breaks and characters YAML does not print).

#include "yaml/writer.h"

#include <cmath>
#include <string_view>

#include "json/writer.h"
#include "text/unicode.h"
#include "yaml/reader.h"
#include "yaml/typed.h"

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
    case '-': case '?': case ':': case ',': case '[': case ']': case '{': case '}': case '#': case '&':
    case '*': case '!': case '|': case '>': case '\'': case '"': case '%': case '@': case '`':
      return true;
    default:
      return false;
  }
}

// A plain scalar holding s reads back as the text s: it is not empty, starts
// with no indicator or blank, cannot be taken for a document marker, holds no
// ": " or " #" and ends in neither ':' nor a blank, and our untyped rules do
// not read it as null, a boolean or a number. Tabs and line breaks never get
// here (they need escapes). A plain "<<" is a merge key to us and, in the
// YAML merge type, a merge value anywhere, so it is always quoted.
bool plain_reads_back(std::string_view s) {
  if (s.empty() || is_indicator(s.front()) || s.front() == ' ' || s.back() == ' ' || s.back() == ':') return false;
  if (s.starts_with("...")) return false;
  if (s.find(": ") != std::string_view::npos || s.find(" #") != std::string_view::npos) return false;
  if (s == "<<") return false;
  Node node;
  node.style = ScalarStyle::plain;
  node.text = std::string(s);
  return classify_scalar(node, default_yaml_options()).kind == ScalarKind::text;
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

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  bool mapping(const json::JsonObject& o, std::size_t indent, bool inline_first);
  bool sequence(const json::JsonArray& a, std::size_t indent, bool inline_first);

  const std::string& error() const { return error_; }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }
  void pad(std::size_t indent) { out_.append(indent, ' '); }
  // A scalar, {} or []; false for a non-empty collection.
  bool is_inline(const json::JsonValue& v) const;
  bool scalar(const json::JsonValue& v);
  bool text(std::string_view s);
  // What follows "key:" or "? key\n:", up to and including its line feed.
  bool value_after_colon(const json::JsonValue& v, std::size_t indent);

  std::string& out_;
  std::string error_;
};

bool Writer::is_inline(const json::JsonValue& v) const {
  if (v.is_object()) return v.as_object().empty();
  if (v.is_array()) return v.as_array().empty();
  return true;
}

bool Writer::scalar(const json::JsonValue& v) {
  switch (v.kind()) {
    case json::JsonKind::null: out_ += "null"; return true;
    case json::JsonKind::boolean: out_ += v.as_bool() ? "true" : "false"; return true;
    case json::JsonKind::unsigned_integer: json::write_json_unsigned(out_, v.as_unsigned()); return true;
    case json::JsonKind::signed_integer:
      // A signed zero was read from -0; writing it so keeps its kind.
      if (v.as_signed() == 0) {
        out_ += "-0";
      } else {
        json::write_json_signed(out_, v.as_signed());
      }
      return true;
    case json::JsonKind::floating:
      // Our reader refuses infinities and not-a-number, so they have no form.
      if (!std::isfinite(v.as_floating())) return fail("a non-finite number cannot be written as YAML");
      // The JSON form always holds a '.' or an 'e', so it reads back as a
      // floating-point number, never as an integer.
      json::write_json_double(out_, v.as_floating());
      return true;
    case json::JsonKind::string: return text(v.as_string());
    case json::JsonKind::array: out_ += "[]"; return true;
    case json::JsonKind::object: out_ += "{}"; return true;
  }
  return true;
}

bool Writer::text(std::string_view s) {
  Quoting quoting = Quoting::plain;
  for (std::size_t i = 0; i < s.size();) {
    text::Utf8Char c = text::decode_utf8(s, i);
    if (!c.valid) return fail("a text that is not UTF-8 cannot be written as YAML");
    if (needs_escape(c.code_point)) quoting = Quoting::dbl;
    i += c.size;
  }
  if (quoting == Quoting::plain && !plain_reads_back(s)) quoting = Quoting::single;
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
  if (v.is_object()) return mapping(v.as_object(), indent + 2, false);
  return sequence(v.as_array(), indent + 2, false);
}

bool Writer::mapping(const json::JsonObject& o, std::size_t indent, bool inline_first) {
  bool first = true;
  for (const auto& [key, value] : o) {
    if (!(first && inline_first)) pad(indent);
    first = false;
    std::size_t key_start = out_.size();
    if (!text(key)) return false;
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

bool Writer::sequence(const json::JsonArray& a, std::size_t indent, bool inline_first) {
  bool first = true;
  for (const json::JsonValue& item : a) {
    if (!(first && inline_first)) pad(indent);
    first = false;
    out_ += "- ";
    if (is_inline(item)) {
      if (!scalar(item)) return false;
      out_ += '\n';
    } else if (item.is_object()) {
      if (!mapping(item.as_object(), indent + 2, true)) return false;
    } else {
      if (!sequence(item.as_array(), indent + 2, true)) return false;
    }
  }
  return true;
}

}  // namespace

text::Result<std::string> write_yaml_mapping(const json::JsonObject& mapping) {
  std::string out;
  if (mapping.empty()) return std::string("{}\n");
  Writer writer(out);
  if (!writer.mapping(mapping, 0, false)) return text::unexpected(writer.error());
  return out;
}

}  // namespace yaml
