/*
 * Parses JSON into a tree of Value nodes by recursive descent over a borrowed view, with one
 * cursor i_ that every private step advances past what it has consumed. document() reads a single
 * value and then insists that only white space remains, while string_literal() reads one quoted
 * string from the front of a text and hands back what follows it. Each step returns false at the
 * first byte that does not fit, and that failure travels up unchanged to become nullopt.
 */
#pragma once
// A small JSON reader for the conformance data files only (trusted input,
// shallow nesting). The url test binaries link recipe_url alone, and the
// URL layer does not depend on the JSON layer, so they cannot use
// json::read_json_value.
//
// A \u escape of a lone surrogate becomes U+FFFD: a URL text reaches the
// parser as UTF-8, which cannot hold a lone surrogate, and the browser
// harness that the data was written for converts one to U+FFFD too.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testjson {

// A tagged node: only the field that matches kind holds meaningful data, and the others keep their
// defaults.
struct Value {
  enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Value> array;
  std::map<std::string, Value> object;

  // Returns nullptr for a missing key, and also for any node that is not an object, because its
  // map is empty.
  const Value* find(const std::string& key) const {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
  }
  bool is_null() const { return kind == Kind::null; }
  bool is_string() const { return kind == Kind::string; }
};

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // nullopt on any syntax error.
  std::optional<Value> document() {
    Value v;
    if (!value(v, 0)) return std::nullopt;
    skip_ws();
    if (i_ != s_.size()) return std::nullopt;
    return v;
  }

  // One string literal at the front of text; the rest is left in rest.
  static std::optional<std::string> string_literal(std::string_view text, std::string_view& rest) {
    // A fresh Reader over text, so i_ afterwards counts the bytes the literal took; rest is
    // written only on success.
    Reader r(text);
    std::string out;
    if (!r.string(out)) return std::nullopt;
    rest = text.substr(r.i_);
    return out;
  }

 private:
  void skip_ws() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  // The first byte picks the kind. For "null" nothing is assigned, so v relies on its default
  // Kind::null.
  bool value(Value& v, int depth) {
    // Caps recursion, so arrays or objects nested more than 64 deep fail instead of growing the
    // stack.
    if (depth > 64) return false;
    skip_ws();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == 'n') return literal("null");
    if (c == 't' || c == 'f') {
      v.kind = Value::Kind::boolean;
      v.boolean = c == 't';
      return literal(c == 't' ? "true" : "false");
    }
    if (c == '"') {
      v.kind = Value::Kind::string;
      return string(v.string);
    }
    if (c == '[') {
      v.kind = Value::Kind::array;
      ++i_;
      skip_ws();
      // An empty array is taken here; otherwise a ']' right after a ',' reaches the number branch,
      // finds no digits and fails, which rejects trailing commas.
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      while (true) {
        v.array.emplace_back();
        if (!value(v.array.back(), depth + 1)) return false;
        skip_ws();
        if (i_ >= s_.size()) return false;
        // Consumes the separator: ']' ends the array, ',' loops for another element, and any other
        // byte fails.
        if (s_[i_++] == ']') return true;
        if (s_[i_ - 1] != ',') return false;
      }
    }
    if (c == '{') {
      v.kind = Value::Kind::object;
      ++i_;
      skip_ws();
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      while (true) {
        skip_ws();
        std::string key;
        if (!string(key)) return false;
        skip_ws();
        if (i_ >= s_.size() || s_[i_++] != ':') return false;
        if (!value(v.object[key], depth + 1)) return false;
        skip_ws();
        if (i_ >= s_.size()) return false;
        if (s_[i_++] == '}') return true;
        if (s_[i_ - 1] != ',') return false;
      }
    }
    // Numbers are read loosely, as any run of sign, digit, dot and exponent characters, and
    // converted with std::stod.
    std::size_t start = i_;
    while (i_ < s_.size() && std::string_view("+-.0123456789eE").find(s_[i_]) != std::string_view::npos) ++i_;
    if (start == i_) return false;
    v.kind = Value::Kind::number;
    v.number = std::stod(std::string(s_.substr(start, i_ - start)));
    return true;
  }
  bool hex4(std::uint32_t& out) {
    // Needs four bytes left; each digit shifts the result up four bits, so "20AC" gives 0x20AC.
    if (s_.size() - i_ < 4) return false;
    out = 0;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      out <<= 4;
      if (h >= '0' && h <= '9') out |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') out |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') out |= static_cast<std::uint32_t>(h - 'A' + 10);
      else return false;
    }
    return true;
  }
  // Encodes by range; for example 0x20AC becomes E2 82 AC, from E0|0x2, 80|0x02 and 80|0x2C.
  static void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  // Bytes other than a backslash are copied as they are, including raw control bytes and non-UTF-8
  // bytes.
  bool string(std::string& out) {
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!hex4(cp)) return false;
          // A high surrogate followed by a low one joins into one code point: D83D then DE00 gives
          // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u") {
            const std::size_t save = i_;
            i_ += 2;
            std::uint32_t low = 0;
            if (hex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              // The following escape is not a low surrogate, so the cursor goes back and that
              // escape is read on its own next time round.
              i_ = save;
            }
          }
          if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
          append_utf8(out, cp);
          break;
        }
        default: return false;
      }
    }
    // Input ran out before the closing quote.
    return false;
  }

  // Only a view: the text given to the constructor must outlive the Reader.
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace testjson
