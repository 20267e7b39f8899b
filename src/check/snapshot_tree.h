#pragma once
// The directories of a snapshot in ascending byte order, with each one's
// parent, and an index of every file and directory under its parent by name
// for the glob walk. Both hold views into the texts of the check context.
// What a path costs to build them grows with its length, not its square: its
// directories are views into it, not copies; the tree reaches them by one
// lookup per segment and orders them comparing segments alone; and the index
// finds a file's directory and its place among the directories by binary
// searches at most, each comparison reading no more than the path.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/keyed_hash.h"

namespace check {

using SnapshotFileMap = std::map<std::string, std::optional<std::string>, std::less<>>;

// An ordered set of directory paths, read like a std::set of views. Every
// member's parent (the text before its last '/') is a member too when the
// set comes from a snapshot.
class DirectorySet {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  using value_type = std::string_view;
  using const_iterator = std::vector<std::string_view>::const_iterator;
  using iterator = const_iterator;

  DirectorySet() = default;
  // Any paths, in any order; for small literal sets.
  DirectorySet(std::initializer_list<std::string_view> paths);

  const_iterator begin() const { return paths_.begin(); }
  const_iterator end() const { return paths_.end(); }
  std::size_t size() const { return paths_.size(); }
  bool empty() const { return paths_.empty(); }
  const_iterator lower_bound(std::string_view path) const;
  const_iterator find(std::string_view path) const;
  bool contains(std::string_view path) const { return find(path) != end(); }
  bool operator==(const DirectorySet& other) const { return paths_ == other.paths_; }

  std::string_view path(std::uint32_t i) const { return paths_[i]; }
  // The index of the parent directory, or kNone.
  std::uint32_t parent(std::uint32_t i) const { return parents_[i]; }
  // The last segment (empty for the "a/" of "a//b").
  std::string_view name(std::uint32_t i) const;

 private:
  friend class DirectoryTreeBuilder;
  std::vector<std::string_view> paths_;
  std::vector<std::uint32_t> parents_;
};

// Collects directories as a tree of (parent, segment) nodes, so adding a path
// costs one lookup of each of its segments, then lays them out in byte order.
// The views handed in must outlive the set.
class DirectoryTreeBuilder {
 public:
  DirectoryTreeBuilder();
  // Every ancestor directory of path, and path itself when it is one. True
  // when a directory was not there yet: the set then holds views into path.
  bool add(std::string_view path, bool path_is_directory);
  // Room for this many directories, when they are sure to come. A power of
  // two, so the doublings after it, if more come, go as they would anyway.
  void reserve_directories(std::size_t count) { nodes_.reserve(std::bit_ceil(count + 1)); }
  DirectorySet finish() &&;

 private:
  // A node's only child is found through first_child; the children of a
  // node with several are found through the table, so a long chain of single
  // children (a deep path) never touches it, nor hashes its segments.
  struct Node {
    std::uint32_t parent;
    std::string_view path;
    std::string_view segment;
    std::uint64_t hash = 0;  // of parent and segment, once in the table
    std::uint32_t first_child = 0;
    bool several_children = false;
    bool in_table = false;
  };
  std::uint64_t hash(std::uint32_t parent, std::string_view segment) const { return hash_(segment, parent + 1); }
  // The child node of a parent with several, or 0 when there is none (the
  // root is nobody's child); h is the hash of parent and segment.
  std::uint32_t find_in_table(std::uint32_t parent, std::string_view segment, std::uint64_t h) const;
  void reserve(std::size_t entries);
  void insert_slot(std::uint32_t node);
  void index_child(std::uint32_t node, std::uint64_t h);
  std::size_t home_slot(std::uint64_t h) const;

  text::KeyedHash hash_;
  std::vector<Node> nodes_;  // nodes_[0] is the snapshot root
  // Open addressing with linear probing: each slot holds a node number, 0
  // for a free slot. The size is a power of two, and the table is never more
  // than half full (index_child grows it first). find_in_table relies on
  // that: its probe ends at the first free slot, so there must be one; and
  // with the hash spread, a probe for a segment not there reads 2.5 slots on
  // average at that load, one for a segment there 1.5.
  std::vector<std::uint32_t> slots_;
  std::size_t in_table_ = 0;
  std::optional<std::string_view> last_file_directory_;  // of the last file added
};

// Every file and directory of a snapshot as an entry under its parent
// directory (or the root). Entries 0 to D-1 are the directories by their
// index in the DirectorySet, the next ones the files in key order.
class PathIndex {
 public:
  PathIndex() = default;
  PathIndex(const DirectorySet& directories, const SnapshotFileMap& files);

  static constexpr std::uint32_t kNone = UINT32_MAX;

  std::size_t size() const { return paths_.size(); }
  // The root's entry number; children() of it are the top-level paths.
  std::uint32_t root() const { return directory_count_; }
  bool is_directory(std::uint32_t entry) const { return entry < directory_count_; }
  std::string_view name(std::uint32_t entry) const { return names_[entry]; }
  std::string_view path(std::uint32_t entry) const { return paths_[entry]; }
  // The file, or the directory, with the entry's path; kNone when there is none.
  std::uint32_t file_with_path_of(std::uint32_t entry) const { return is_directory(entry) ? twins_[entry] : entry; }
  std::uint32_t directory_with_path_of(std::uint32_t entry) const {
    return is_directory(entry) ? entry : twins_[entry];
  }
  // The file with this path, else the directory, else kNone.
  std::uint32_t find(std::string_view path) const;

  // The entries directly inside a directory (or the root), by name.
  std::span<const std::uint32_t> children(std::uint32_t directory) const;
  std::span<const std::uint32_t> children_named(std::uint32_t directory, std::string_view name) const;
  std::span<const std::uint32_t> children_with_prefix(std::uint32_t directory, std::string_view prefix) const;
  std::span<const std::uint32_t> children_with_suffix(std::uint32_t directory, std::string_view suffix) const;

  // The entries in ascending byte order of their paths, one per path (a path
  // that is both a file and a directory once).
  std::vector<std::uint32_t> sorted_entries(std::vector<std::uint32_t> entries) const;
  std::vector<std::string_view> sorted_paths(std::vector<std::uint32_t> entries) const;

 private:
  std::uint32_t directory_count_ = 0;
  std::vector<std::string_view> names_;
  std::vector<std::string_view> paths_;
  std::vector<std::uint32_t> ranks_;        // byte order of the paths; equal paths share one
  std::vector<std::uint32_t> twins_;        // the entry of the other kind with the same path, or kNone
  std::vector<std::uint32_t> group_start_;  // per directory and the root, into the two orders
  std::vector<std::uint32_t> by_name_;
  // A directory's children by reversed name are sorted when a suffix is
  // first looked up among them: most snapshots ask it of a few directories,
  // or none. A check runs on one thread, so the lazy order takes no lock.
  mutable std::vector<std::uint32_t> by_reversed_name_;
  mutable std::vector<bool> reversed_sorted_;
};

// Entries gathered from several lists, each kept once, and handed out as
// paths in ascending byte order. Entries are compared by number, never by
// their paths' text, so a deep tree's many long paths cost nothing to merge.
class PathCollector {
 public:
  explicit PathCollector(const PathIndex& index) : index_(index), taken_(index.size(), false) {}
  void add(std::uint32_t entry) {
    if (taken_[entry]) return;
    taken_[entry] = true;
    entries_.push_back(entry);
  }
  bool empty() const { return entries_.empty(); }
  std::vector<std::uint32_t> sorted_entries() && { return index_.sorted_entries(std::move(entries_)); }
  std::vector<std::string_view> sorted_paths() && { return index_.sorted_paths(std::move(entries_)); }

 private:
  const PathIndex& index_;
  std::vector<bool> taken_;
  std::vector<std::uint32_t> entries_;
};

}  // namespace check
