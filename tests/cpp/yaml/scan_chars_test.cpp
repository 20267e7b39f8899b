// The search for where a plain scalar's run may end, against a search that
// looks at one byte at a time: every length up to past three SSE blocks,
// every start, a byte of each kind (the indicators and breaks it stops at,
// in block and in flow context, and bytes it passes) at every place, and a
// byte past ASCII on either side of a stop, which must show in `seen`
// exactly when the search passes over it. Both forms are compared: the one this machine
// runs and the byte-by-byte one, which is all a build without SSE2 has.
// Each text sits in a buffer of its own exact size, so a read past its end
// shows under AddressSanitizer.

#include "yaml/scan_chars.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

using Search = std::size_t (*)(const char*, std::size_t, std::size_t, bool, unsigned char&);

// A run of non-blank characters stops at white space and line breaks, at a
// ':' (which the scanner then looks past: it ends the scalar only before
// white space, or before a flow indicator in flow context), and inside flow
// collections at a flow indicator. Everything else is passed, bytes past
// ASCII included.
std::size_t reference(std::string_view s, std::size_t i, bool flow, bool& passed_non_ascii) {
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':') break;
    if (flow && (c == ',' || c == '[' || c == ']' || c == '{' || c == '}')) break;
    passed_non_ascii = passed_non_ascii || static_cast<unsigned char>(c) >= 0x80;
  }
  return i;
}

// The bytes a run stops at, indicators it passes in both contexts, and
// bytes next to them and past ASCII.
const unsigned char kBytes[] = {' ', '\t', '\n', '\r', ':',  ',',  '[',  ']',  '{',  '}',
                                '#', '-',  '?',  '\'', 0x00, 0x1F, 0x7F, 0x80, 0xC3, 0xFF};

bool agrees(Search search, const std::string& text, std::size_t start, bool flow) {
  std::unique_ptr<char[]> exact(new char[text.size()]);
  std::memcpy(exact.get(), text.data(), text.size());
  unsigned char seen = 0;
  const std::size_t got = search(exact.get(), start, text.size(), flow, seen);
  bool non_ascii = false;
  const std::size_t want = reference(text, start, flow, non_ascii);
  if (got == want && ((seen & 0x80) != 0) == non_ascii) return true;
  ADD_FAILURE() << testing::PrintToString(text) << " from " << start << (flow ? " in flow" : " in block")
                << ": stops at " << got << ", seen " << static_cast<int>(seen) << "; want " << want
                << (non_ascii ? ", a byte past ASCII passed" : ", no byte past ASCII passed");
  return false;
}

void expect_same_as_reference(Search search) {
  constexpr std::size_t kLongest = 50;
  for (std::size_t n = 0; n <= kLongest; ++n) {
    for (std::size_t start = 0; start <= n; ++start) {
      for (std::size_t at = 0; at <= n; ++at) {
        for (bool flow : {false, true}) {
          for (unsigned char byte : kBytes) {
            std::string text(n, 'a');
            if (at < n) text[at] = static_cast<char>(byte);
            if (!agrees(search, text, start, flow)) return;
          }
          // A stop at `at` and a byte past ASCII where the run starts, just
          // before and after the stop, at the ends of the first block and
          // at the end of the text: seen must tell whether the run got to it.
          const std::size_t high_at[] = {start, at - 1, at + 1, start + 15, start + 16, n - 1};
          for (std::size_t high : high_at) {
            if (high >= n || high == at) continue;
            std::string text(n, 'a');
            text[high] = '\xE9';
            if (at < n) text[at] = flow ? '}' : ':';
            if (!agrees(search, text, start, flow)) return;
          }
        }
      }
    }
  }
}

TEST(YamlPlainRun, AgreesWithOneByteAtATime) { expect_same_as_reference(yaml::detail::plain_run_candidate); }

TEST(YamlPlainRun, ByteByByteFormAgreesWithOneByteAtATime) {
  expect_same_as_reference(yaml::detail::plain_run_candidate_bytes);
}

}  // namespace
