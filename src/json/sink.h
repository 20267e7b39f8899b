#pragma once
// Internal to src/json: Sink, the output of one write, which puts bytes
// straight into a std::string's storage. Where RECIPE_SINK_CHECKS is 1 (debug
// builds, and the sanitizer builds, which are Release builds) every advance
// is checked against the room asked for, so a write laid out wrongly fails
// there at once instead of passing into bytes the string holds but no one
// asked for.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if !defined(RECIPE_SINK_CHECKS)
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
#define RECIPE_SINK_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RECIPE_SINK_CHECKS 1
#endif
#endif
#endif
#if !defined(RECIPE_SINK_CHECKS)
#define RECIPE_SINK_CHECKS 0
#endif

namespace json::detail {

// Bytes go straight into the string's storage, which is sized ahead of
// need, instead of through append and push_back, each of which would check
// the capacity and set the length and terminator again for every piece. The
// string is cut to what was written when the sink goes, an exception
// included.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out) { open(out.size(), out.capacity()); }
  ~Sink() { cut(used()); }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  // A place for n more bytes; advance() then counts those written, n at
  // most in all until the next call.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(end_ - cur_) < n) grow(n);
#if RECIPE_SINK_CHECKS
    asked_ = n;
#endif
    return cur_;
  }
  void advance(std::size_t n) {
#if RECIPE_SINK_CHECKS
    if (n > asked_) overrun(n, asked_);
    asked_ -= n;
#endif
    cur_ += n;
  }
  void put(char c) {
    *room(1) = c;
    advance(1);
  }
  void put(std::string_view s) {
    std::memcpy(room(s.size()), s.data(), s.size());
    advance(s.size());
  }

 private:
  std::size_t used() const { return static_cast<std::size_t>(cur_ - out_.data()); }
  // Sets the length without a call into the library, as resize would.
  void cut(std::size_t n) {
    out_.resize_and_overwrite(n, [n](char*, std::size_t) { return n; });
  }
  // Makes the whole storage, at least size bytes, the string's own; its
  // bytes past used are not set until written.
  void open(std::size_t used, std::size_t size) {
    out_.resize_and_overwrite(size, [](char*, std::size_t n) { return n; });
    cur_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }
  void grow(std::size_t n) {
    const std::size_t at = used();
    cut(at);  // only the bytes written move to the new storage
    open(at, std::max(at + n, 2 * at));
  }
#if RECIPE_SINK_CHECKS
  [[noreturn]] static void overrun(std::size_t n, std::size_t left) {
    std::fprintf(stderr, "json::detail::Sink: advance(%zu) passes the room asked for (%zu bytes left)\n", n, left);
    std::abort();
  }
  std::size_t asked_ = 0;  // of the last room asked for, the bytes not yet counted
#endif

  std::string& out_;
  char* cur_ = nullptr;
  char* end_ = nullptr;
};

}  // namespace json::detail
