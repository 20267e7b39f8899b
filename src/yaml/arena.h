#pragma once
// Stable storage for the texts of a read that are not slices of the input:
// scalars that quoting, escapes or folding changed, and resolved tags. The
// scanner fills it; the event stream owns it.

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace yaml::detail {

// Blocks are never moved, so views handed out stay valid as long as the
// arena lives.
class Arena {
 public:
  std::string_view store(std::string_view s);
  // Forgets every text stored so far. The block in use stays for the next
  // texts when it is a standard one, so an arena reused for many small reads
  // allocates it once.
  void clear();

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cur_ = nullptr;
  std::size_t left_ = 0;
  std::size_t cur_size_ = 0;  // the size of the block in use (the last one)
};

}  // namespace yaml::detail
