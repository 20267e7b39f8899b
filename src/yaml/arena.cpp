// The arena's blocks: 64 KiB each, or one of its own for a text past 32 KiB.

#include "yaml/arena.h"

#include <cstring>
#include <utility>

namespace yaml::detail {

namespace {

constexpr std::size_t kBlockSize = 65536;
constexpr std::size_t kLargeText = 32768;

}  // namespace

// Empty text returns an empty view and allocates nothing. When the text does not fit, a new block
// is started and what is left of the old one is never used; a 40000-byte text gets a block of
// exactly 40000 bytes, which leaves left_ at 0.
std::string_view Arena::store(std::string_view s) {
  if (s.empty()) return {};
  if (s.size() > left_) {
    std::size_t size = s.size() > kLargeText ? s.size() : kBlockSize;
    blocks_.emplace_back(new char[size]);
    cur_ = blocks_.back().get();
    left_ = size;
    cur_size_ = size;
  }
  std::memcpy(cur_, s.data(), s.size());
  std::string_view out(cur_, s.size());
  cur_ += s.size();
  left_ -= s.size();
  return out;
}

void Arena::clear() {
  if (blocks_.empty()) return;
  std::unique_ptr<char[]> kept;
  // A block made for one large text is freed; only a standard block in use is kept, and all its
  // space counts as free again.
  if (cur_size_ == kBlockSize) kept = std::move(blocks_.back());
  blocks_.clear();
  cur_ = kept.get();
  left_ = kept ? kBlockSize : 0;
  cur_size_ = left_;
  if (kept) blocks_.push_back(std::move(kept));
}

}  // namespace yaml::detail
