// The character check of the input: UTF-8 made of printable characters,
// which the scanner relies on; a failure names the offending bytes at their
// position.

#include "yaml/input.h"

#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/unicode.h"
#include "yaml/messages.h"

namespace yaml::detail {

namespace {

// The set bits of a sixteen-bit mask, in a few instructions on any x86-64
// (__builtin_popcount becomes a library call without the popcnt extension).
inline unsigned bit_count16(unsigned x) {
  x = x - ((x >> 1) & 0x5555u);
  x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
  x = (x + (x >> 4)) & 0x0F0Fu;
  return (x + (x >> 8)) & 0x1Fu;
}

#if defined(__SSE2__)
inline constexpr bool kHaveSse2 = true;
#else
inline constexpr bool kHaveSse2 = false;
#endif

// The bytes a failure names for a sequence that text::decode_utf8 refuses:
// all of it when its lead byte and continuation bytes are there (an overlong
// form, a surrogate or a value past U+10FFFF), otherwise the first byte.
std::size_t refused_sequence_size(std::string_view s, std::size_t i) {
  const std::size_t k = text::utf8_sequence_length(s[i]);
  if (k <= 1 || s.size() - i < k) return 1;
  for (std::size_t j = 1; j < k; ++j) {
    if (!text::is_utf8_continuation(s[i + j])) return 1;
  }
  return k;
}

// The stream must be UTF-8 made of printable characters (YAML 1.2.2 section
// 5.1, c-printable); the scanner relies on it. Runs of printable ASCII are
// passed sixteen bytes at a time with SSE2 (kSse2), else eight.
template <bool kSse2>
bool find_bad_character(std::string_view s, std::size_t& at, std::size_t& len, std::size_t& line_feeds) {
  const std::size_t n = s.size();
  const char* data = s.data();
  std::size_t i = 0;
  while (i < n) {
    if constexpr (kSse2) {
#if defined(__SSE2__)
      // Sixteen bytes at a time: line feeds are counted, tabs and carriage
      // returns pass, and the first other byte below 0x20 or from 0x7F up
      // (negative as a signed byte) ends the run.
      while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
        const __m128i allowed = _mm_or_si128(
            lf, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
        const __m128i outside =
            _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
        const auto bad = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(allowed, outside)));
        const auto feeds = static_cast<unsigned>(_mm_movemask_epi8(lf));
        if (bad == 0) {
          line_feeds += bit_count16(feeds);
          i += 16;
          continue;
        }
        const unsigned k = static_cast<unsigned>(__builtin_ctz(bad));
        line_feeds += bit_count16(feeds & ((1u << k) - 1));
        i += k;
        break;
      }
      if (i >= n) break;
#endif
    } else if (i + 8 <= n) {
      // Eight bytes at a time, all of them printable ASCII or none passed:
      // x - 0x20 borrows into the top bit of a byte below 0x20, x + 1 carries
      // into it from 0x7F, and a byte from 0x80 up has it already. Line
      // feeds, tabs and carriage returns take the byte-by-byte way below.
      std::uint64_t w;
      std::memcpy(&w, data + i, 8);
      constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
      constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
      std::uint64_t low = (w - kOnes * 0x20) & ~w & kHigh;
      std::uint64_t high = (w | ((w + kOnes * 0x01) & kHigh)) & kHigh;
      if ((low | high) == 0) {
        i += 8;
        continue;
      }
    }
    auto c = static_cast<unsigned char>(data[i]);
    if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r') {
      line_feeds += c == '\n';
      ++i;
      continue;
    }
    at = i;
    len = 1;
    if (c < 0x80) return true;
    const text::Utf8Char ch = text::decode_utf8(s, i);
    if (!ch.valid) {
      len = refused_sequence_size(s, i);
      return true;
    }
    const char32_t cp = ch.code_point;
    const bool printable = cp == 0x85 || (cp >= 0xA0 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
                           (cp >= 0x10000 && cp <= 0x10FFFF);
    if (!printable) {
      len = ch.size;
      return true;
    }
    i += ch.size;
  }
  return false;
}

Error bad_character_error(std::string_view s, std::size_t at, std::size_t len) {
  Pos pos;
  for (std::size_t i = 0; i < at; ++i) {
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) {
      ++pos.line;
      pos.column = 1;
    } else if (s[i] != '\r' && !text::is_utf8_continuation(s[i])) {
      ++pos.column;
    }
  }
  return Error{msg::unexpected_character(s.substr(at, len)), pos.mark()};
}

template <bool kSse2>
std::optional<Error> check(std::string_view input, std::size_t& line_feeds) {
  std::size_t at = 0, len = 0;
  line_feeds = 0;
  if (!find_bad_character<kSse2>(input, at, len, line_feeds)) return std::nullopt;
  return bad_character_error(input, at, len);
}

}  // namespace

std::optional<Error> check_characters(std::string_view input, std::size_t& line_feeds) {
  return check<kHaveSse2>(input, line_feeds);
}

std::optional<Error> check_characters_by_words(std::string_view input, std::size_t& line_feeds) {
  return check<false>(input, line_feeds);
}

}  // namespace yaml::detail
