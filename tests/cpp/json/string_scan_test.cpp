// The search for the next byte in a string that the reader or the writer
// must look at, and its form without SSE2 on its own, against a byte-by-byte
// search: every length up to past two SSE blocks, every start, one byte of
// each kind at every place (before the start too) and a second one after it.

#include "json/string_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <bool kStopAtNonAscii>
std::size_t reference(const std::string& s, std::size_t i) {
  for (; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\' || c < 0x20 || (kStopAtNonAscii && c >= 0x80)) return i;
  }
  return s.size();
}

template <bool kStopAtNonAscii>
void expect_same_as_reference() {
  // Bytes next to the ones searched for, and those in a borrow's way.
  const unsigned char kinds[] = {'"',  '\\', 0x00, 0x01, 0x1F, 0x20, 0x21, 0x23,
                                 0x5B, 0x5D, 0x7F, 0x80, 0xA2, 0xDC, 0xFF};
  for (std::size_t n = 0; n <= 40; ++n) {
    for (std::size_t start = 0; start <= n; ++start) {
      for (std::size_t at = 0; at <= n; ++at) {
        for (unsigned char kind : kinds) {
          std::string s(n, 'a');
          if (at < n) s[at] = static_cast<char>(kind);
          // A second byte after the first, where a borrow would mark it.
          if (at + 1 < n) s[at + 1] = static_cast<char>(kind ^ 0x01);
          SCOPED_TRACE(testing::Message()
                       << "n " << n << " start " << start << " at " << at << " byte " << static_cast<int>(kind));
          const std::size_t want = reference<kStopAtNonAscii>(s, start);
          ASSERT_EQ(json::detail::find_string_special<kStopAtNonAscii>(s.data(), start, n), want);
          ASSERT_EQ((json::detail::find_string_special<kStopAtNonAscii, false>(s.data(), start, n)), want);
        }
      }
    }
  }
}

TEST(JsonStringScan, FindsWhatTheWriterEscapes) { expect_same_as_reference<false>(); }

TEST(JsonStringScan, FindsWhatTheReaderStopsAt) { expect_same_as_reference<true>(); }

}  // namespace
