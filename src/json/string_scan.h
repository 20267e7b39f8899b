#pragma once
// Internal to src/json: the one-letter escapes the reader and the writer
// share, and the search for the next byte inside a string that either must
// look at. Plain bytes are skipped 16 at a time where SSE2 is there (every
// x86-64), and a short rest, or without SSE2 the whole text, a word at a
// time.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace json::detail {

// The escapes of one letter after a backslash that both the reader and the
// writer know, with the byte each stands for. ('\/' reads as '/' too, but
// the writer never escapes it.)
struct ShortEscape {
  char letter;
  char byte;
};
inline constexpr ShortEscape kShortEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'b', '\b'}, {'f', '\f'},
                                                {'n', '\n'}, {'r', '\r'},  {'t', '\t'}};

#if defined(__SSE2__)
// The bits of the sixteen bytes at p that find_string_special stops at.
template <bool kStopAtNonAscii>
inline unsigned special_mask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i low;
  if constexpr (kStopAtNonAscii) {
    // As signed bytes everything from 0x80 up is negative, so one compare
    // finds the control characters and the non-ASCII bytes together.
    low = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
  } else {
    // v <= 0x1F as unsigned bytes exactly when min(v, 0x1F) == v.
    low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  }
  const __m128i hit =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))), low);
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

// The index in the word at p (a little-endian load) of its first byte that
// find_string_special stops at; the word's size when there is none. Each
// test marks a byte by its top bit: x - 0x20 borrows out of a byte below
// 0x20, and x ^ c - 1 out of a byte equal to c, both only where the top bit
// of x is clear. A borrow can mark the byte above a marked one falsely, but
// never a byte below the first, so the lowest mark is exact.
template <bool kStopAtNonAscii, class Word>
inline unsigned word_special_at(const char* p) {
  Word w;
  std::memcpy(&w, p, sizeof w);
  constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;
  constexpr Word kTops = kOnes * 0x80;
  Word hits = static_cast<Word>((w - kOnes * 0x20) | ((w ^ (kOnes * '"')) - kOnes) | ((w ^ (kOnes * '\\')) - kOnes)) &
              static_cast<Word>(~w) & kTops;
  if constexpr (kStopAtNonAscii) hits |= w & kTops;
  return hits == 0 ? static_cast<unsigned>(sizeof(Word)) : static_cast<unsigned>(std::countr_zero(hits)) / 8;
}

// Index of the first byte at or after i that is '"', '\\' or below 0x20, or,
// with kStopAtNonAscii, 0x80 or above; n when there is none. kUseSse2 false
// leaves the SSE2 blocks out: that search, the one a build without SSE2
// runs, is then compiled and tested on every machine.
template <bool kStopAtNonAscii, bool kUseSse2 = true>
[[gnu::always_inline]] inline std::size_t find_string_special(const char* p, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
  if constexpr (kUseSse2) {
    while (i + 16 <= n) {
      if (unsigned mask = special_mask<kStopAtNonAscii>(p + i))
        return i + static_cast<std::size_t>(__builtin_ctz(mask));
      i += 16;
    }
    if (i >= n) return n;
    if (n >= 16) {
      // The last sixteen bytes of the text, those before i shifted out.
      const unsigned mask = special_mask<kStopAtNonAscii>(p + n - 16) >> (16 - (n - i));
      return mask != 0 ? i + static_cast<std::size_t>(__builtin_ctz(mask)) : n;
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    // What is left (under sixteen bytes after the SSE2 blocks) is searched a
    // word at a time; the last word of each size is the one that ends the
    // text, overlapping bytes already found plain.
    if (n - i >= 8) {
      for (; n - i > 8; i += 8) {
        if (const unsigned k = word_special_at<kStopAtNonAscii, std::uint64_t>(p + i); k < 8) return i + k;
      }
      const unsigned k = word_special_at<kStopAtNonAscii, std::uint64_t>(p + n - 8);
      return k < 8 ? n - 8 + k : n;
    }
    if (n - i >= 4) {
      if (const unsigned k = word_special_at<kStopAtNonAscii, std::uint32_t>(p + i); k < 4) return i + k;
      const unsigned k = word_special_at<kStopAtNonAscii, std::uint32_t>(p + n - 4);
      return k < 4 ? n - 4 + k : n;
    }
  }
  for (; i < n; ++i) {
    auto c = static_cast<unsigned char>(p[i]);
    if (c == '"' || c == '\\' || c < 0x20 || (kStopAtNonAscii && c >= 0x80)) return i;
  }
  return n;
}

}  // namespace json::detail
