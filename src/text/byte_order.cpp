// byte_order over sort_by_head; the sort itself is inline in byte_order.h,
// for callers that sort records of their own.

#include "text/byte_order.h"

namespace text {

namespace {

// The length of the prefix every text has: one comparison of each text with
// the prefix so far, which only ever shortens.
std::size_t shared_prefix_size(std::span<const std::string_view> texts) {
  std::string_view prefix = texts.front();
  for (const std::string_view text : texts) {
    if (text.starts_with(prefix)) continue;
    const auto [end, ignored] = std::mismatch(prefix.begin(), prefix.end(), text.begin(), text.end());
    prefix = prefix.substr(0, static_cast<std::size_t>(end - prefix.begin()));
    if (prefix.empty()) break;
  }
  return prefix.size();
}

}  // namespace

std::vector<std::size_t> byte_order(std::span<const std::string_view> texts) {
  std::vector<std::size_t> order(texts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (std::is_sorted(texts.begin(), texts.end())) return order;
  // Every text is at least this long, and with the same bytes before it the
  // order of what follows is the order of the texts.
  const std::size_t shared = texts.size() >= kShortList ? shared_prefix_size(texts) : 0;
  sort_by_head(
      order,
      [&](std::size_t i) {
        const std::string_view t = texts[i];
        return head_key({t.data() + shared, t.size() - shared});
      },
      [&](std::size_t a, std::size_t b) {
        if (int c = texts[a].compare(texts[b]); c != 0) return c < 0;
        return a < b;
      });
  return order;
}

}  // namespace text
