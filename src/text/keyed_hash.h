#pragma once
// A polynomial hash of byte strings modulo 2^61 - 1 whose base is drawn when
// the hasher is made. Two different texts of n bytes collide with a chance of
// at most n in 2^61 whatever they are, so no input can be built to make a
// table of them slow; and the hash of a text extends one byte at a time,
// which gives the hashes of all its prefixes in one pass. Tables built on it
// must still compare texts: the hash only decides how fast.

#include <cstdint>
#include <string_view>

namespace text {

class KeyedHash {
 public:
  KeyedHash();

  std::uint64_t extend(std::uint64_t hash, char byte) const {
    const unsigned __int128 product =
        static_cast<unsigned __int128>(hash) * base_ + static_cast<unsigned char>(byte) + 1;
    std::uint64_t folded = static_cast<std::uint64_t>(product & kModulus) + static_cast<std::uint64_t>(product >> 61);
    folded = (folded & kModulus) + (folded >> 61);
    return folded >= kModulus ? folded - kModulus : folded;
  }

  std::uint64_t operator()(std::string_view text, std::uint64_t start = 0) const {
    std::uint64_t h = start;
    for (char c : text) h = extend(h, c);
    return h;
  }

 private:
  static constexpr std::uint64_t kModulus = (std::uint64_t{1} << 61) - 1;
  std::uint64_t base_;
};

}  // namespace text
