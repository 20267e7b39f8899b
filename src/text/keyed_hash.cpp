// Drawing the base of a KeyedHash: the clock and an address of this call's
// stack, spread over the word by splitmix64. Nothing outside the process is
// read.

#include "text/keyed_hash.h"

#include <chrono>

namespace text {

KeyedHash::KeyedHash() {
  int local = 0;
  auto seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
              static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&local));
  seed += 0x9E3779B97F4A7C15ULL;
  seed = (seed ^ (seed >> 30)) * 0xBF58476D1CE4E5B9ULL;
  seed = (seed ^ (seed >> 27)) * 0x94D049BB133111EBULL;
  seed ^= seed >> 31;
  // A base below 256 would let short texts map to their own bytes.
  base_ = seed % (kModulus - 256) + 256;
}

}  // namespace text
