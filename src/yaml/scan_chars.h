#pragma once
// Character classes and small helpers shared by the parts of the tokenizer.

#include <cstdint>
#include <string>

namespace yaml::detail {

inline bool is_word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

inline bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

inline int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// ns-uri-char without '%' (escapes are handled by the caller).
inline bool is_uri_char(char c) {
  if (is_word_char(c)) return true;
  switch (c) {
    case '#': case ';': case '/': case '?': case ':': case '@': case '&': case '=': case '+': case '$':
    case ',': case '.': case '!': case '~': case '*': case '\'': case '(': case ')': case '[': case ']':
      return true;
    default:
      return false;
  }
}

inline bool is_flow_char(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

inline void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace yaml::detail
