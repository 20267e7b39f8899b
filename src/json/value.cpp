// Building an object whole: the entries put in key order once, repeated keys
// settled by the caller's rule, each entry moved once.

#include "json/value.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>
#include <numeric>
#include <optional>
#include <ranges>

namespace json {

namespace {

using Entry = JsonObject::value_type;

// a < b in byte order, as std::string compares, but eight bytes at a time
// without a call to memcmp: keys are short, and most differ early.
// string_view's operator< in its place costs 0.25% more instructions on the
// 500-agent check of bench/agents_bench.py and 0.4% on the strict parse of a
// 0.5 MB dense judge (bench/speed_compare.py), measured with callgrind.
bool key_less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little) {
        x = __builtin_bswap64(x);
        y = __builtin_bswap64(y);
      }
      return x < y;
    }
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

bool strictly_ascending(std::span<const Entry> entries) {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (!key_less(entries[i - 1].first, entries[i].first)) return false;
  }
  return true;
}

// The entries' indices in key order; stable, so of equal keys the earlier
// comes first. Short objects, the usual ones, sort by insertion without an
// allocation. std::stable_sort for every size, which takes a buffer from the
// heap even for two entries, costs 1.0% more instructions on the 500-agent
// check and 1.9% on the dense judge; std::sort with the index as the
// tie-break for every size 0.3% and 0.6% (callgrind).
template <class Order>
void sort_order(std::span<const Entry> entries, Order& order) {
  const std::size_t n = entries.size();
  std::iota(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), 0);
  const auto less = [&](std::size_t a, std::size_t b) { return key_less(entries[a].first, entries[b].first); };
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

// Of each run of equal keys in order, the entry the rule keeps, written
// over the front of order; the number kept, or nullopt when refuse meets
// a repeated key. In sorted order two neighbours are equal unless the first
// is less.
template <class Order>
std::optional<std::size_t> pick(std::span<const Entry> entries, Order& order, RepeatedKey rule) {
  const std::size_t n = entries.size();
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n;) {
    std::size_t j = i + 1;
    while (j < n && !key_less(entries[order[j - 1]].first, entries[order[j]].first)) ++j;
    if (j - i > 1 && rule == RepeatedKey::refuse) return std::nullopt;
    order[kept++] = order[rule == RepeatedKey::keep_last ? j - 1 : i];
    i = j;
  }
  return kept;
}

template <class Order>
bool assign_in_order(JsonObject::Entries& members, std::span<Entry> entries, Order& order, RepeatedKey rule) {
  sort_order(entries, order);
  const auto kept = pick(std::span<const Entry>(entries), order, rule);
  if (!kept) return false;
  // The picked entries, moved into storage of their own in one step: the
  // view's iterators are random access, so the vector counts them first.
  auto picked =
      std::span(order.data(), *kept) | std::views::transform([entries](auto i) -> Entry& { return entries[i]; });
  members = JsonObject::Entries(std::make_move_iterator(picked.begin()), std::make_move_iterator(picked.end()));
  return true;
}

}  // namespace

JsonValue::JsonValue(const JsonValue& other) : kind_(other.kind_) {
  switch (kind_) {
    case JsonKind::null: break;
    case JsonKind::boolean: boolean_ = other.boolean_; break;
    case JsonKind::unsigned_integer: unsigned_ = other.unsigned_; break;
    case JsonKind::signed_integer: signed_ = other.signed_; break;
    case JsonKind::floating: floating_ = other.floating_; break;
    case JsonKind::string: new (&string_) std::string(other.string_); break;
    case JsonKind::array: new (&array_) JsonArray(other.array_); break;
    case JsonKind::object: new (&object_) JsonObject(other.object_); break;
  }
}

bool operator==(const JsonValue& a, const JsonValue& b) {
  if (a.kind_ != b.kind_) return false;
  switch (a.kind_) {
    case JsonKind::null: return true;
    case JsonKind::boolean: return a.boolean_ == b.boolean_;
    case JsonKind::unsigned_integer: return a.unsigned_ == b.unsigned_;
    case JsonKind::signed_integer: return a.signed_ == b.signed_;
    case JsonKind::floating: return a.floating_ == b.floating_;
    case JsonKind::string: return a.string_ == b.string_;
    case JsonKind::array: return a.array_ == b.array_;
    case JsonKind::object: return a.object_ == b.object_;
  }
  return false;
}

bool JsonObject::assign(std::span<value_type> entries, RepeatedKey rule) {
  if (strictly_ascending(entries)) {
    members_ = Entries(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    return true;
  }
  bool ok;
  if (entries.size() <= 16) {
    std::array<std::uint8_t, 16> order;
    ok = assign_in_order(members_, entries, order, rule);
  } else {
    std::vector<std::size_t> order(entries.size());
    ok = assign_in_order(members_, entries, order, rule);
  }
  if (!ok) members_.clear();
  return ok;
}

}  // namespace json
