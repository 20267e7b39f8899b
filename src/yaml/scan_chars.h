#pragma once
// Character classes and small helpers shared by the parts of the tokenizer.

#include "text/ascii.h"

namespace yaml::detail {

inline bool is_word_char(char c) {
  return text::is_ascii_letter(c) || text::is_ascii_digit(c) || c == '-' || c == '_';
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

}  // namespace yaml::detail
