#pragma once
// Character classes and small helpers shared by the parts of the tokenizer.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first byte from i on that may end the run of a plain scalar (white
// space, a line break, ':', and in flow context a flow indicator), or n.
// The top bit of `seen` is set when a byte passed over is past 0x7F (then
// not every byte is a character); its other bits say nothing.
//
// plain_run_candidate_bytes looks at one byte at a time: it is the whole
// search without SSE2 and the last fifteen bytes or fewer with it.
inline std::size_t plain_run_candidate_bytes(const char* data, std::size_t i, std::size_t n, bool flow,
                                             unsigned char& seen) {
  const unsigned char stops = kSpaceOrBreak | kColon | (flow ? kFlowIndicator : 0);
  while (i < n && (plain_class(data[i]) & stops) == 0) {
    seen |= static_cast<unsigned char>(data[i]);
    ++i;
  }
  return i;
}

// Sixteen bytes at a time where SSE2 is there.
inline std::size_t plain_run_candidate(const char* data, std::size_t i, std::size_t n, bool flow, unsigned char& seen) {
#if defined(__SSE2__)
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    __m128i stop = _mm_or_si128(_mm_or_si128(is(' '), is('\n')), _mm_or_si128(is('\t'), is('\r')));
    stop = _mm_or_si128(stop, is(':'));
    if (flow) {
      stop = _mm_or_si128(stop, _mm_or_si128(_mm_or_si128(is(','), is('[')), _mm_or_si128(is(']'), is('{'))));
      stop = _mm_or_si128(stop, is('}'));
    }
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    const auto high = static_cast<unsigned>(_mm_movemask_epi8(v));
    if (mask == 0) {
      if (high != 0) seen |= 0x80;
      i += 16;
      continue;
    }
    const auto k = static_cast<unsigned>(__builtin_ctz(mask));
    if ((high & ((1u << k) - 1)) != 0) seen |= 0x80;
    return i + k;
  }
#endif
  return plain_run_candidate_bytes(data, i, n, flow, seen);
}

}  // namespace yaml::detail
