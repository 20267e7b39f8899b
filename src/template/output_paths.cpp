// The portable output-path rule and the snapshot path check. Paths are tested
// byte by byte: every character the rule names is ASCII or a two-byte UTF-8
// sequence starting with 0xC2, so no decoding is needed.

#include "template/output_paths.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/keyed_hash.h"

namespace templates {

namespace {

// Characters that Windows refuses in a file name.
bool is_forbidden_ascii(unsigned char c) {
  switch (c) {
    case '<':
    case '>':
    case '"':
    case '*':
    case ':':
    case '?':
    case '\\':
    case '|': return true;
    default: return c < 0x20 || c == 0x7F;
  }
}

// Any forbidden character, including the C1 controls U+0080 to U+009F
// (encoded as 0xC2 0x80 to 0xC2 0x9F).
bool has_forbidden_character(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    auto c = static_cast<unsigned char>(path[i]);
    if (is_forbidden_ascii(c)) return true;
    if (c == 0xC2 && i + 1 < path.size()) {
      auto next = static_cast<unsigned char>(path[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return true;
    }
  }
  return false;
}

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Device names that Windows reserves whatever the extension: the stem is the
// segment up to its first dot, without trailing spaces, compared upper-cased.
bool has_reserved_stem(std::string_view segment) {
  std::string_view stem = segment.substr(0, segment.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  std::string upper(stem);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static constexpr std::array<std::string_view, 6> kNames = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (auto name : kNames) {
    if (upper == name) return true;
  }
  std::string_view u = upper;
  if (!u.starts_with("COM") && !u.starts_with("LPT")) return false;
  std::string_view rest = u.substr(3);
  if (rest.size() == 1) return rest[0] >= '1' && rest[0] <= '9';
  // Superscript one, two and three.
  return rest == "\xC2\xB9" || rest == "\xC2\xB2" || rest == "\xC2\xB3";
}

bool is_acceptable_segment(std::string_view segment) {
  if (segment.empty()) return false;
  if (segment.back() == ' ' || segment.back() == '.') return false;
  if (equals_ascii_case_insensitive(segment, ".git")) return false;
  return !has_reserved_stem(segment);
}

// The file paths by a hash of their text, so that a path's file ancestors
// are found in one pass over it: the hash of each prefix follows from the
// one before, where looking each prefix up by itself would cost a deep path
// the square of its length. Only prefixes as long as some file path are
// looked up, and every hit is confirmed by comparing the texts.
class FileSet {
 public:
  // False when path is a file already.
  bool add(std::string_view path) {
    const std::uint64_t h = hash_(path);
    if (find(path, h)) return false;
    by_hash_.emplace(h, path);
    if (lengths_.size() <= path.size()) lengths_.resize(path.size() + 1, false);
    lengths_[path.size()] = true;
    return true;
  }

  bool contains(std::string_view path) const { return find(path, hash_(path)); }

  // The longest prefix of path that ends just before a '/' and is a file.
  std::optional<std::string_view> longest_file_ancestor(std::string_view path) const {
    std::vector<std::pair<std::size_t, std::uint64_t>> candidates;  // prefix length, its hash
    std::uint64_t h = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i] == '/' && i < lengths_.size() && lengths_[i]) candidates.emplace_back(i, h);
      h = hash_.extend(h, path[i]);
    }
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
      if (find(path.substr(0, it->first), it->second)) return path.substr(0, it->first);
    }
    return std::nullopt;
  }

 private:
  bool find(std::string_view path, std::uint64_t h) const {
    auto [first, last] = by_hash_.equal_range(h);
    for (; first != last; ++first) {
      if (first->second == path) return true;
    }
    return false;
  }

  text::KeyedHash hash_;
  std::unordered_multimap<std::uint64_t, std::string_view> by_hash_;
  std::vector<bool> lengths_;  // lengths_[n]: some file path is n bytes long
};

}  // namespace

text::Result<void> check_output_path(std::string_view path) {
  bool ok = !path.empty() && !has_forbidden_character(path);
  for (std::size_t start = 0; ok;) {
    std::size_t slash = path.find('/', start);
    ok = is_acceptable_segment(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (ok) return {};
  std::string message = "invalid output path '";
  message.append(path);
  message += "'";
  return text::unexpected(std::move(message));
}

text::Result<void> check_output_paths(const records::RecipeFiles& snapshot) {
  auto collision = [](std::string_view path) {
    std::string message = "file/directory collision at '";
    message.append(path);
    message += "'";
    return text::unexpected(std::move(message));
  };

  FileSet files;
  for (const auto& file : snapshot.files) {
    if (auto ok = check_output_path(file.path); !ok) return ok;
    if (!files.add(file.path)) return text::unexpected("duplicate output path '" + file.path + "'");
  }
  const std::set<std::string_view> directories(snapshot.directories.begin(), snapshot.directories.end());

  auto check_one = [&](std::string_view path) -> text::Result<void> {
    if (auto ok = check_output_path(path); !ok) return ok;
    if (directories.contains(path) && files.contains(path)) return collision(path);
    if (auto ancestor = files.longest_file_ancestor(path)) return collision(*ancestor);
    return {};
  };
  for (const auto& file : snapshot.files) {
    if (auto ok = check_one(file.path); !ok) return ok;
  }
  for (const auto& directory : snapshot.directories) {
    if (auto ok = check_one(directory); !ok) return ok;
  }
  return {};
}

}  // namespace templates
