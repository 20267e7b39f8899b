// Byte order of texts: the head numbers agree with it, and byte_order gives
// what a stable sort of the texts gives, on both sides of the length where
// the sort changes method.

#include "text/byte_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Pairs in ascending byte order, with whether their heads still tell them
// apart: bytes from 0x80 up sort above ASCII, a zero byte ties with the
// padding of a shorter text, and a difference past the eighth byte is left
// to the comparison.
TEST(ByteOrder, HeadKeyAgreesWithByteOrder) {
  struct Row {
    std::string less;
    std::string greater;
    bool heads_differ;
  };
  const Row rows[] = {
      {"", "a", true},
      {"a", "b", true},
      {"Z", "a", true},
      {"z", "\x80", true},
      {"\x7f", "\xff", true},
      {"a", "ab", true},
      {"a/b", "a0", true},
      {"abcdefg", "abcdefgh", true},
      {"abcdefgh", "abcdefgi", true},
      {"", "\0"s, false},
      {"a", "a\0"s, false},
      {"abcdefgh", "abcdefgh\0"s, false},
      {"component-1.tsx", "component-2.tsx", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.less + " < " + row.greater);
    ASSERT_LT(row.less, row.greater);
    EXPECT_EQ(text::head_key(row.less) < text::head_key(row.greater), row.heads_differ);
    EXPECT_LE(text::head_key(row.less), text::head_key(row.greater));
  }
}

// Names built from pieces that share long heads, hold zero and high bytes,
// and repeat, so that runs of equal heads and equal texts both occur. With a
// folder, every text starts with it, or with a part of it when some are
// shorter: the bytes all texts share then end inside the folder.
std::vector<std::string> random_texts(std::mt19937& rng, int count, std::string_view folder = "",
                                      bool some_shorter = false) {
  static const std::vector<std::string> kPieces = {"a",  "b",    "a-",    "a.",           "a0",
                                                   "",   "\0"s, "\xff", "shared-head-", ".yaml"};
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string text(folder);
    if (some_shorter && rng() % 100 == 0) text.resize(rng() % folder.size());
    for (int k = static_cast<int>(rng() % 5); k > 0; --k) text += kPieces[rng() % kPieces.size()];
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::size_t> identity(std::size_t n) {
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  return order;
}

TEST(ByteOrder, MatchesAStableSortShortAndLong) {
  const struct {
    std::string_view folder;
    bool some_shorter;
  } shapes[] = {{"", false}, {"judges/shared-folder/", false}, {"judges/shared-folder/", true}};
  std::mt19937 rng(5);
  for (const auto& shape : shapes) {
    for (int count : {0, 1, 7, 511, 512, 600, 5000}) {
      SCOPED_TRACE(std::string(shape.folder) + (shape.some_shorter ? " some shorter " : " ") + std::to_string(count));
      const std::vector<std::string> owned = random_texts(rng, count, shape.folder, shape.some_shorter);
      const std::vector<std::string_view> texts(owned.begin(), owned.end());
      std::vector<std::size_t> expected = identity(texts.size());
      std::stable_sort(expected.begin(), expected.end(),
                       [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
      EXPECT_EQ(text::byte_order(texts), expected);

      std::vector<std::string_view> sorted = texts;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(text::byte_order(sorted), identity(sorted.size()));
    }
  }
}

// Keys that agree with less without being the texts' heads: the last eight
// bytes, for an order by reversed text.
TEST(ByteOrder, SortByHeadTakesAnyKeyThatAgreesWithLess) {
  std::mt19937 rng(9);
  for (int count : {100, 2000}) {
    SCOPED_TRACE(count);
    std::vector<std::string> items = random_texts(rng, count);
    auto reversed = [](std::string s) { return std::string(s.rbegin(), s.rend()); };
    std::vector<std::string> expected = items;
    std::sort(expected.begin(), expected.end(),
              [&](const std::string& a, const std::string& b) { return reversed(a) < reversed(b); });
    text::sort_by_head(
        items, [&](const std::string& s) { return text::head_key(reversed(s)); },
        [&](const std::string& a, const std::string& b) { return reversed(a) < reversed(b); });
    EXPECT_EQ(items, expected);
  }
}

}  // namespace
