#pragma once
// Character classes and small helpers shared by the parts of the tokenizer.

#include "text/ascii.h"

namespace yaml::detail {

inline bool is_word_char(char c) { return text::is_ascii_letter(c) || text::is_ascii_digit(c) || c == '-' || c == '_'; }

// ns-uri-char without '%' (escapes are handled by the caller).
inline bool is_uri_char(char c) {
  if (is_word_char(c)) return true;
  switch (c) {
    case '#':
    case ';':
    case '/':
    case '?':
    case ':':
    case '@':
    case '&':
    case '=':
    case '+':
    case '$':
    case ',':
    case '.':
    case '!':
    case '~':
    case '*':
    case '\'':
    case '(':
    case ')':
    case '[':
    case ']': return true;
    default: return false;
  }
}

inline bool is_flow_char(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

// Byte classes for the run of a plain scalar, one table lookup per byte: the
// run stops at white space and line breaks, at a ':' that the next byte makes
// an indicator, and in flow context at a flow indicator.
inline constexpr unsigned char kSpaceOrBreak = 1;  // ' ', '\t', '\n', '\r'
inline constexpr unsigned char kColon = 2;
inline constexpr unsigned char kFlowIndicator = 4;  // is_flow_char

struct PlainClasses {
  unsigned char of[256] = {};
  constexpr PlainClasses() {
    for (unsigned char c : {' ', '\t', '\n', '\r'}) of[c] = kSpaceOrBreak;
    of[static_cast<unsigned char>(':')] = kColon;
    for (unsigned char c : {',', '[', ']', '{', '}'}) of[c] = kFlowIndicator;
  }
};
inline constexpr PlainClasses kPlainClasses;

inline unsigned char plain_class(char c) { return kPlainClasses.of[static_cast<unsigned char>(c)]; }

}  // namespace yaml::detail
