// The arena's blocks: 64 KiB each, or one of its own for a text past 32 KiB.

#include "yaml/arena.h"

#include <cstring>

namespace yaml::detail {

std::string_view Arena::store(std::string_view s) {
  if (s.empty()) return {};
  if (s.size() > left_) {
    std::size_t size = s.size() > 32768 ? s.size() : 65536;
    blocks_.emplace_back(new char[size]);
    cur_ = blocks_.back().get();
    left_ = size;
  }
  std::memcpy(cur_, s.data(), s.size());
  std::string_view out(cur_, s.size());
  cur_ += s.size();
  left_ -= s.size();
  return out;
}

}  // namespace yaml::detail
