// Linked into the module by RECIPE_STATIC_DEPS. The static libstdc++ was built
// against glibc 2.36 and refers to arc4random from std::random_device, which
// the module never constructs; that one reference alone would raise the
// module's glibc floor from 2.34 to 2.36. This definition takes its place
// and, like every symbol but the module's entry point, is not exported.

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

extern "C" std::uint32_t arc4random() noexcept {
  std::uint32_t value = 0;
  auto* out = reinterpret_cast<unsigned char*>(&value);
  std::size_t filled = 0;
  while (filled < sizeof value) {
    ssize_t n = getrandom(out + filled, sizeof value - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      break;
    }
  }
  return value;
}
