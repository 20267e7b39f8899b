// Building an object whole: the entries put in key order once, repeated keys
// settled by the caller's rule, each entry moved once.

#include "json/value.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace json {

namespace {

bool strictly_ascending(std::span<const JsonObject::value_type> entries) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (!(entries[i - 1].first < entries[i].first)) return false;
  }
  return true;
}

// The entries' indices in key order; stable, so of equal keys the earlier
// comes first. Short objects, the usual ones, sort by insertion without an
// allocation.
template <class Order>
void sort_order(std::span<const JsonObject::value_type> entries, Order& order) {
  const std::size_t n = entries.size();
  std::iota(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), 0);
  const auto less = [&](std::size_t a, std::size_t b) { return entries[a].first < entries[b].first; };
  if (n <= 16) {
    for (std::size_t i = 1; i < n; ++i) {
      const auto moving = order[i];
      std::size_t j = i;
      for (; j > 0 && less(moving, order[j - 1]); --j) order[j] = order[j - 1];
      order[j] = moving;
    }
  } else {
    // Equal keys keep their order by their indices.
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n),
              [&](std::size_t a, std::size_t b) { return less(a, b) || (!less(b, a) && a < b); });
  }
}

}  // namespace

bool JsonObject::assign(std::span<value_type> entries, RepeatedKey rule) {
  Entries members;
  members.reserve(entries.size());
  if (strictly_ascending(entries)) {
    for (auto& entry : entries) members.push_back(std::move(entry));
    members_ = std::move(members);
    return true;
  }
  const std::size_t n = entries.size();
  std::array<std::uint8_t, 16> short_order;
  std::vector<std::size_t> long_order;
  const auto settle = [&](const auto& order) {
    for (std::size_t i = 0; i < n;) {
      std::size_t j = i + 1;
      while (j < n && entries[order[j]].first == entries[order[i]].first) ++j;
      if (j - i > 1 && rule == RepeatedKey::refuse) return false;
      members.push_back(std::move(entries[order[rule == RepeatedKey::keep_last ? j - 1 : i]]));
      i = j;
    }
    return true;
  };
  bool ok;
  if (n <= short_order.size()) {
    sort_order(entries, short_order);
    ok = settle(short_order);
  } else {
    long_order.resize(n);
    sort_order(entries, long_order);
    ok = settle(long_order);
  }
  if (!ok) {
    members_.clear();
    return false;
  }
  members_ = std::move(members);
  return true;
}

}  // namespace json
