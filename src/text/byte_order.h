#pragma once
// Sorting texts into ascending byte order (bytes compared as unsigned char,
// the order of std::string_view's compare). byte_order gives the order of a
// list of texts; sort_by_head sorts items of any kind whose order a text
// decides, by a number made from each one's first bytes (head_key) and by
// their own comparison where those numbers are equal.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace text {

// The first eight bytes of a text as a number, most significant first and
// padded with zero bytes: one head less than another means the text is less
// too, so a sort tells most texts apart by numbers alone and compares the
// bytes of only those whose heads are equal.
inline std::uint64_t head_key(std::string_view text) {
  std::uint64_t key = 0;
  if (text.size() >= 8) {
    std::memcpy(&key, text.data(), 8);
    return std::endian::native == std::endian::little ? std::byteswap(key) : key;
  }
  for (std::size_t i = 0; i < 8; ++i) key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
  return key;
}

// Below this many items, sort_by_head sorts by the comparison alone.
// Against std::sort of names and paths of 8 to 20 bytes (callgrind): below
// about 128 items the radix sort runs more instructions, its 16 KB of
// counters and two copies of the list outweighing the comparisons it saves;
// at 512 items it runs about half as many where the heads differ, but where
// every text shares its first eight bytes ("component-17.tsx") it only adds
// its passes to the same comparisons, 40 to 60% more from 128 to 1 024
// items. 512 leaves the lists a directory of hand-written files makes to
// std::sort, and the passes to those that grow with a generated tree.
inline constexpr std::size_t kShortList = 512;

// Sorts items by less, with key(item) a number that agrees with it: key(a) <
// key(b) must imply less(a, b).
//
// A list of kShortList items or more is sorted by an LSD radix sort on the
// 64-bit keys: one counting pass per key byte, from the least significant
// to the most, each pass stable, so after the last the list is in key order
// (a pass is skipped when every key has the same byte there). That reads
// and writes the list in order eight times at most, instead of comparing
// its items some twenty times each. Only the runs of equal keys are then
// sorted by less, with std::sort, which is not stable: items equal under
// less may come out in any order, so a caller that needs them in a given
// order makes less say so (byte_order breaks ties by position). A shorter
// list is sorted by less alone.
template <class T, class Key, class Less>
void sort_by_head(std::vector<T>& items, Key key, Less less) {
  if (items.size() < kShortList) {
    if (items.size() > 1) std::sort(items.begin(), items.end(), less);
    return;
  }
  struct Keyed {
    std::uint64_t key;
    T value;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  std::vector<std::array<std::size_t, 256>> counts(8);
  for (const T& item : items) {
    keyed.push_back({key(item), item});
    for (std::size_t b = 0; b < 8; ++b) ++counts[b][(keyed.back().key >> (8 * b)) & 0xFF];
  }
  std::vector<Keyed> spare(keyed.size());
  for (std::size_t b = 0; b < 8; ++b) {
    auto& count = counts[b];
    if (count[(keyed.front().key >> (8 * b)) & 0xFF] == keyed.size()) continue;  // every number has this byte
    std::size_t at = 0;
    for (auto& c : count) at += std::exchange(c, at);
    for (const Keyed& k : keyed) spare[count[(k.key >> (8 * b)) & 0xFF]++] = k;
    keyed.swap(spare);
  }
  for (auto first = keyed.begin(); first != keyed.end();) {
    auto last = first + 1;
    while (last != keyed.end() && last->key == first->key) ++last;
    if (last - first > 1) {
      std::sort(first, last, [&](const Keyed& a, const Keyed& b) { return less(a.value, b.value); });
    }
    first = last;
  }
  for (std::size_t i = 0; i < items.size(); ++i) items[i] = keyed[i].value;
}

// The positions of texts in ascending byte order of the texts, equal texts
// in the order of their positions. The texts stay where their owners put
// them; a list already in order costs one pass. The heads of a long list are
// taken after the bytes all its texts share, so that paths in one folder
// ("judges/j01.yaml", "judges/j02.yaml") are told apart by their numbers.
std::vector<std::size_t> byte_order(std::span<const std::string_view> texts);

}  // namespace text
