// The directory tree of a snapshot and the index of its paths by parent and
// name. The byte order of the directories comes from the tree itself: below a
// directory d, the path of a child c is d/c and the paths under c all begin
// with d/c/, so ordering the children's segments, each once as "c" and once
// as "c/" (standing for its subtree), orders every path below d while
// comparing only segments.

#include "check/snapshot_tree.h"

#include <algorithm>

#include "text/byte_order.h"

namespace check {

namespace {

// Byte order of the texts read from their last byte to their first.
bool reversed_less(std::string_view a, std::string_view b) {
  auto i = a.size();
  auto j = b.size();
  while (i > 0 && j > 0) {
    auto x = static_cast<unsigned char>(a[--i]);
    auto y = static_cast<unsigned char>(b[--j]);
    if (x != y) return x < y;
  }
  return i == 0 && j > 0;
}

std::string_view last_segment(std::string_view path) {
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A child's own path ("c") or its subtree ("c/" and everything after it).
struct OrderItem {
  std::uint32_t node;
  bool subtree;
};

// The order of segment + (subtree ? "/" : "") in bytes; a segment holds no
// '/', so the two texts differ at the latest one byte after the shorter
// segment.
bool item_less(std::string_view a, bool a_slash, std::string_view b, bool b_slash) {
  const std::size_t n = std::min(a.size(), b.size());
  if (int c = a.substr(0, n).compare(b.substr(0, n)); c != 0) return c < 0;
  if (a.size() == b.size()) return !a_slash && b_slash;
  if (a.size() < b.size()) return !a_slash || '/' < static_cast<unsigned char>(b[n]);
  return b_slash && static_cast<unsigned char>(a[n]) < '/';
}

// The text of an order item is its segment, then a '/' when it stands for
// the subtree: its head (text::head_key) has the '/' in the byte after the
// segment's, when the segment is shorter than the head.
std::uint64_t item_head_key(std::string_view segment, bool subtree) {
  std::uint64_t key = text::head_key(segment);
  if (subtree && segment.size() < 8) key |= std::uint64_t{'/'} << (8 * (7 - segment.size()));
  return key;
}

// text::head_key of the text read from its last byte to its first, which
// agrees with reversed_less.
std::uint64_t tail_key(std::string_view text) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    key = key << 8 | (i < text.size() ? static_cast<unsigned char>(text[text.size() - 1 - i]) : 0);
  }
  return key;
}

// The first directory from `from` on whose path is not less than path.
// Files come in key order, so a file mostly lands among the directories
// where the one before it did, or a few further on. The search probes from,
// from + 1, from + 3, ... from + 63, the steps doubling from 1 to 32, so a
// place d directories on costs about 2 log2 d comparisons, and then searches
// the last gap by halves. Past from + 63 it stops widening and searches all
// the rest by halves: a file that lands far away costs seven comparisons
// more than a plain binary search, where widening on would cost up to twice
// as many. Each comparison reads at most the shorter path.
std::uint32_t first_directory_not_less(const DirectorySet& directories, std::uint32_t from, std::string_view path) {
  const std::size_t n = directories.size();
  std::size_t lo = from;
  std::size_t hi = from;
  for (std::size_t step = 1; hi < n && directories.path(static_cast<std::uint32_t>(hi)) < path; step *= 2) {
    lo = hi + 1;
    hi = step < 64 ? hi + step : n;
  }
  const auto begin = directories.begin();
  const auto it = std::lower_bound(begin + static_cast<std::ptrdiff_t>(lo),
                                   begin + static_cast<std::ptrdiff_t>(std::min(hi, n)), path);
  return static_cast<std::uint32_t>(it - begin);
}

}  // namespace

DirectorySet::DirectorySet(std::initializer_list<std::string_view> paths) : paths_(paths) {
  std::sort(paths_.begin(), paths_.end());
  paths_.erase(std::unique(paths_.begin(), paths_.end()), paths_.end());
  parents_.reserve(paths_.size());
  for (std::string_view p : paths_) {
    auto slash = p.rfind('/');
    auto it = slash == std::string_view::npos ? end() : find(p.substr(0, slash));
    parents_.push_back(it == end() ? kNone : static_cast<std::uint32_t>(it - begin()));
  }
}

DirectorySet::const_iterator DirectorySet::lower_bound(std::string_view path) const {
  return std::lower_bound(paths_.begin(), paths_.end(), path);
}

DirectorySet::const_iterator DirectorySet::find(std::string_view path) const {
  auto it = lower_bound(path);
  return it != end() && *it == path ? it : end();
}

std::string_view DirectorySet::name(std::uint32_t i) const { return last_segment(paths_[i]); }

// The table starts at 64 slots: home_slot masks a hash by the size less one
// and reserve only ever doubles the size, so it must start as a power of two
// above 0. 64 slots (256 bytes, cleared for every check) take 32 children of
// directories with several before the table first grows, which a Recipe of
// a few folders never reaches.
DirectoryTreeBuilder::DirectoryTreeBuilder() : nodes_{Node{DirectorySet::kNone, {}, {}}}, slots_(64, 0) {}

// The slot a hash starts at. Siblings' hashes of one segment under
// consecutive parents form an arithmetic sequence; the multiply spreads it.
std::size_t DirectoryTreeBuilder::home_slot(std::uint64_t h) const {
  return static_cast<std::size_t>((h * 0x9E3779B97F4A7C15ULL) >> 32) & (slots_.size() - 1);
}

// The loop ends at the node or at a free slot: the table is never full.
std::uint32_t DirectoryTreeBuilder::find_in_table(std::uint32_t parent, std::string_view segment,
                                                  std::uint64_t h) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = home_slot(h);; i = (i + 1) & mask) {
    const std::uint32_t node = slots_[i];
    if (node == 0) return 0;
    const Node& n = nodes_[node];
    if (n.hash == h && n.parent == parent && n.segment == segment) return node;
  }
}

void DirectoryTreeBuilder::insert_slot(std::uint32_t node) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = home_slot(nodes_[node].hash);
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = node;
}

void DirectoryTreeBuilder::reserve(std::size_t entries) {
  std::size_t size = slots_.size();
  while (size < 2 * (entries + 1)) size *= 2;
  if (size == slots_.size()) return;
  slots_.assign(size, 0);
  for (std::uint32_t k = 1; k < nodes_.size(); ++k) {
    if (nodes_[k].in_table) insert_slot(k);
  }
}

// Keeps the table at most half full, growing it before an entry would pass
// that. reserve is asked for room for twice the entries there are, so the
// table grows fourfold at a time, to an eighth full.
void DirectoryTreeBuilder::index_child(std::uint32_t node, std::uint64_t h) {
  if (2 * (in_table_ + 1) > slots_.size()) reserve(2 * in_table_ + 2);
  Node& n = nodes_[node];
  n.hash = h;
  n.in_table = true;
  insert_slot(node);
  ++in_table_;
}

bool DirectoryTreeBuilder::add(std::string_view path, bool path_is_directory) {
  if (!path_is_directory) {
    // A file in the directory of the file before it adds nothing: files in
    // key order mostly sit side by side.
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return false;
    if (path.substr(0, slash) == last_file_directory_) return false;
    last_file_directory_ = path.substr(0, slash);
  }
  std::uint32_t node = 0;
  bool fresh = false;  // node was made by this call, so it has no children yet
  auto descend = [&](std::string_view segment, std::string_view full) {
    std::optional<std::uint64_t> h;  // of node and segment, once the table is asked
    if (!fresh) {
      const Node& parent = nodes_[node];
      std::uint32_t child = 0;
      if (!parent.several_children) {
        if (parent.first_child != 0 && nodes_[parent.first_child].segment == segment) child = parent.first_child;
      } else {
        h = hash(node, segment);
        child = find_in_table(node, segment, *h);
      }
      if (child != 0) {
        node = child;
        return;
      }
    }
    const auto child = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(Node{node, full, segment});
    Node& parent = nodes_[node];
    if (parent.first_child == 0) {
      parent.first_child = child;
    } else {
      if (!parent.several_children) {
        parent.several_children = true;
        index_child(parent.first_child, hash(node, nodes_[parent.first_child].segment));
      }
      index_child(child, h ? *h : hash(node, segment));
    }
    node = child;
    fresh = true;
  };
  for (std::size_t start = 0;;) {
    const auto slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      if (path_is_directory) descend(path.substr(start), path);
      return fresh;
    }
    descend(path.substr(start, slash - start), path.substr(0, slash));
    start = slash + 1;
  }
}

DirectorySet DirectoryTreeBuilder::finish() && {
  const std::size_t n = nodes_.size();
  slots_.clear();
  // The children of each node, grouped by parent.
  std::vector<std::uint32_t> first(n + 1, 0);
  for (std::size_t i = 1; i < n; ++i) ++first[nodes_[i].parent + 1];
  for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
  std::vector<std::uint32_t> kids(n > 0 ? n - 1 : 0);
  {
    std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
    for (std::uint32_t i = 1; i < n; ++i) kids[fill[nodes_[i].parent]++] = i;
  }

  // A stack of items instead of recursion: a deep tree must not cost depth on
  // the call stack. The items of one directory go on in reverse order, so the
  // smallest comes off first and its subtree before its next sibling.
  std::vector<OrderItem> stack;
  std::vector<OrderItem> items;
  auto push_children = [&](std::uint32_t u) {
    items.clear();
    for (auto k = first[u]; k < first[u + 1]; ++k) {
      const std::uint32_t c = kids[k];
      items.push_back({c, false});
      if (first[c] < first[c + 1]) items.push_back({c, true});
    }
    // An only child's own path comes before its subtree, as the items stand.
    if (first[u + 1] - first[u] > 1) {
      text::sort_by_head(
          items, [&](const OrderItem& a) { return item_head_key(nodes_[a.node].segment, a.subtree); },
          [&](const OrderItem& a, const OrderItem& b) {
            return item_less(nodes_[a.node].segment, a.subtree, nodes_[b.node].segment, b.subtree);
          });
    }
    stack.insert(stack.end(), items.rbegin(), items.rend());
  };

  DirectorySet set;
  set.paths_.reserve(n - 1);
  set.parents_.reserve(n - 1);
  std::vector<std::uint32_t> order(n, DirectorySet::kNone);
  push_children(0);
  while (!stack.empty()) {
    const OrderItem item = stack.back();
    stack.pop_back();
    if (item.subtree) {
      push_children(item.node);
      continue;
    }
    // A parent's own path sorts before its subtree, so its place is known.
    const Node& node = nodes_[item.node];
    order[item.node] = static_cast<std::uint32_t>(set.paths_.size());
    set.paths_.push_back(node.path);
    set.parents_.push_back(node.parent == 0 ? DirectorySet::kNone : order[node.parent]);
  }
  return set;
}

PathIndex::PathIndex(const DirectorySet& directories, const SnapshotFileMap& files)
    : directory_count_(static_cast<std::uint32_t>(directories.size())) {
  const std::uint32_t d = directory_count_;
  const std::size_t total = directories.size() + files.size();
  names_.reserve(total);
  paths_.reserve(total);
  std::vector<std::uint32_t> groups;  // the directory (or root d) each entry sits in
  groups.reserve(total);
  // An entry at the root whose path holds a '/' has no parent in the set
  // (a snapshot's set always has it, a hand-made one may not).
  bool root_out_of_order = false;
  for (std::uint32_t i = 0; i < d; ++i) {
    names_.push_back(directories.name(i));
    paths_.push_back(directories.path(i));
    const auto parent = directories.parent(i);
    groups.push_back(parent == DirectorySet::kNone ? d : parent);
    root_out_of_order |= parent == DirectorySet::kNone && names_.back().size() != paths_.back().size();
  }

  // Files in key order mostly share the previous one's directory.
  std::optional<std::string_view> last_parent;
  std::uint32_t last_group = d;
  for (const auto& [key, content] : files) {
    std::string_view path = key;
    const auto slash = path.rfind('/');
    std::uint32_t group = d;
    if (slash != std::string_view::npos) {
      const std::string_view parent_path = path.substr(0, slash);
      if (parent_path != last_parent) {
        auto parent = directories.find(parent_path);
        last_group = parent != directories.end() ? static_cast<std::uint32_t>(parent - directories.begin()) : d;
        last_parent = parent_path;
      }
      group = last_group;
      root_out_of_order |= group == d;
    }
    names_.push_back(slash == std::string_view::npos ? path : path.substr(slash + 1));
    paths_.push_back(path);
    groups.push_back(group);
  }
  group_start_.assign(static_cast<std::size_t>(d) + 2, 0);
  for (auto g : groups) ++group_start_[g + 1];
  for (std::size_t g = 0; g + 1 < group_start_.size(); ++g) group_start_[g + 1] += group_start_[g];

  // A file sorts just before the first directory not less than it, or equals
  // it; files that land before the same directory keep their key order. Below
  // a directory every entry's path is the directory's, a '/' and the entry's
  // name, so the byte order of the paths is that of the names: each entry is
  // put in its group as its rank is handed out, and a group needs no sort.
  // Only the root may hold entries whose paths are not their names.
  ranks_.assign(total, 0);
  twins_.assign(total, kNone);
  by_name_.resize(total);
  std::vector<std::uint32_t> fill(group_start_.begin(), group_start_.end() - 1);
  std::uint32_t rank = 0;
  std::uint32_t next_directory = 0;
  auto place = [&](std::uint32_t e) { by_name_[fill[groups[e]]++] = e; };
  for (auto entry = d; entry < total; ++entry) {
    const std::string_view path = paths_[entry];
    const std::uint32_t at = first_directory_not_less(directories, next_directory, path);
    for (; next_directory < at; ++next_directory) {
      ranks_[next_directory] = rank++;
      place(next_directory);
    }
    if (at < d && directories.path(at) == path) {
      twins_[at] = entry;
      twins_[entry] = at;
      ranks_[next_directory++] = rank;
      place(at);
    }
    ranks_[entry] = rank++;
    place(entry);
  }
  for (; next_directory < d; ++next_directory) {
    ranks_[next_directory] = rank++;
    place(next_directory);
  }
  if (root_out_of_order) {
    std::sort(by_name_.begin() + group_start_[d], by_name_.begin() + group_start_[d + 1],
              [&](std::uint32_t a, std::uint32_t b) { return names_[a] < names_[b]; });
  }
  reversed_sorted_.assign(static_cast<std::size_t>(d) + 1, false);
}

std::span<const std::uint32_t> PathIndex::children(std::uint32_t directory) const {
  if (group_start_.empty()) return {};
  return {by_name_.data() + group_start_[directory], by_name_.data() + group_start_[directory + 1]};
}

std::span<const std::uint32_t> PathIndex::children_named(std::uint32_t directory, std::string_view name) const {
  auto all = children(directory);
  auto lo = std::partition_point(all.begin(), all.end(), [&](std::uint32_t e) { return names_[e] < name; });
  auto hi = std::partition_point(lo, all.end(), [&](std::uint32_t e) { return names_[e] == name; });
  return {lo, hi};
}

std::span<const std::uint32_t> PathIndex::children_with_prefix(std::uint32_t directory, std::string_view prefix) const {
  auto all = children(directory);
  auto lo = std::partition_point(all.begin(), all.end(), [&](std::uint32_t e) { return names_[e] < prefix; });
  auto hi = std::partition_point(lo, all.end(), [&](std::uint32_t e) { return names_[e].starts_with(prefix); });
  return {lo, hi};
}

std::span<const std::uint32_t> PathIndex::children_with_suffix(std::uint32_t directory, std::string_view suffix) const {
  if (group_start_.empty()) return {};
  const auto first = group_start_[directory];
  const auto last = group_start_[directory + 1];
  if (!reversed_sorted_[directory]) {
    std::vector<std::uint32_t> group(by_name_.begin() + first, by_name_.begin() + last);
    text::sort_by_head(
        group, [&](std::uint32_t e) { return tail_key(names_[e]); },
        [&](std::uint32_t a, std::uint32_t b) { return reversed_less(names_[a], names_[b]); });
    if (by_reversed_name_.empty()) by_reversed_name_.resize(by_name_.size());
    std::copy(group.begin(), group.end(), by_reversed_name_.begin() + first);
    reversed_sorted_[directory] = true;
  }
  std::span<const std::uint32_t> all{by_reversed_name_.data() + first, by_reversed_name_.data() + last};
  auto lo =
      std::partition_point(all.begin(), all.end(), [&](std::uint32_t e) { return reversed_less(names_[e], suffix); });
  auto hi = std::partition_point(lo, all.end(), [&](std::uint32_t e) { return names_[e].ends_with(suffix); });
  return {lo, hi};
}

std::uint32_t PathIndex::find(std::string_view path) const {
  // Both halves of paths_ are in ascending order: the directories, then the files.
  auto search = [&](std::size_t first, std::size_t last) -> std::uint32_t {
    auto begin = paths_.begin() + static_cast<std::ptrdiff_t>(first);
    auto end = paths_.begin() + static_cast<std::ptrdiff_t>(last);
    auto it = std::lower_bound(begin, end, path);
    return it != end && *it == path ? static_cast<std::uint32_t>(it - paths_.begin()) : kNone;
  };
  const std::uint32_t file = search(directory_count_, paths_.size());
  return file != kNone ? file : search(0, directory_count_);
}

std::vector<std::uint32_t> PathIndex::sorted_entries(std::vector<std::uint32_t> entries) const {
  std::sort(entries.begin(), entries.end(), [&](std::uint32_t a, std::uint32_t b) { return ranks_[a] < ranks_[b]; });
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [&](std::uint32_t a, std::uint32_t b) { return ranks_[a] == ranks_[b]; }),
                entries.end());
  return entries;
}

std::vector<std::string_view> PathIndex::sorted_paths(std::vector<std::uint32_t> entries) const {
  entries = sorted_entries(std::move(entries));
  std::vector<std::string_view> out;
  out.reserve(entries.size());
  for (auto e : entries) out.push_back(paths_[e]);
  return out;
}

}  // namespace check
