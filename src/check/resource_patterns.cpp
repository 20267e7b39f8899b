// Validation and expansion of resource patterns, and the segment globbing
// behind them. Matching works on bytes, never on characters: one '?' does not
// match a two-byte character.

#include "check/resource_patterns.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "text/unicode.h"

namespace check {

namespace {

bool is_glob(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The walk of a glob pattern down the snapshot tree. The state of a
// directory is the set of pattern positions reachable after its path
// (position i: the first i pattern segments are used up), and a child's
// state follows from its parent's and its own name alone, so each path costs
// one step from its parent instead of a match from its first segment: a deep
// tree is walked in time linear in its size. Two rules keep states small: a
// run of "**" segments is one "**" (they match the same paths), and once the
// position of a "**" is reachable the earlier ones are dropped, since every
// way on from them passes that "**", which can wait there for as long as it
// likes. Children are looked up by their names' literal head or tail, so
// patterns that differ only in a last segment ("agents/*1.yaml") each visit
// the names they can match, not every name of the directory.
class GlobWalk {
 public:
  GlobWalk(const PathIndex& index, const std::vector<std::string_view>& segments) : index_(index) {
    for (std::string_view s : segments) {
      if (s == "**" && !pattern_.empty() && pattern_.back() == "**") continue;
      pattern_.push_back(s);
    }
  }

  // The entries whose paths match.
  std::vector<std::uint32_t> run() const {
    const auto end = static_cast<std::uint32_t>(pattern_.size());
    std::vector<std::uint32_t> matched;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> pending;
    std::vector<std::uint32_t> start{0};
    close(start);
    pending.emplace_back(index_.root(), std::move(start));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> steps;  // child entry, position after its name
    while (!pending.empty()) {
      const auto [directory, state] = std::move(pending.back());
      pending.pop_back();
      steps.clear();
      for (std::uint32_t p : state) {
        if (p == end) continue;
        if (pattern_[p] == "**") {
          for (std::uint32_t e : index_.children(directory)) steps.emplace_back(e, p);
        } else {
          for_each_candidate(directory, pattern_[p], [&](std::uint32_t e) { steps.emplace_back(e, p + 1); });
        }
      }
      std::sort(steps.begin(), steps.end());
      for (std::size_t i = 0; i < steps.size();) {
        const std::uint32_t entry = steps[i].first;
        std::vector<std::uint32_t> next;
        for (; i < steps.size() && steps[i].first == entry; ++i) next.push_back(steps[i].second);
        close(next);
        if (next.back() == end) matched.push_back(entry);
        if (index_.is_directory(entry) && next.front() < end) pending.emplace_back(entry, std::move(next));
      }
    }
    return matched;
  }

 private:
  bool is_double_star(std::uint32_t p) const { return p < pattern_.size() && pattern_[p] == "**"; }

  // Adds the position after each reachable "**" (it may match no segment),
  // sorts, and drops what a reachable "**" makes redundant.
  void close(std::vector<std::uint32_t>& state) const {
    for (std::size_t i = 0, n = state.size(); i < n; ++i) {
      if (is_double_star(state[i])) state.push_back(state[i] + 1);
    }
    std::sort(state.begin(), state.end());
    state.erase(std::unique(state.begin(), state.end()), state.end());
    for (std::size_t i = state.size(); i-- > 0;) {
      if (is_double_star(state[i])) {
        state.erase(state.begin(), state.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
  }

  // The children of directory whose names match segment. A match begins with
  // the bytes before the segment's first wildcard and ends with those after
  // its last one, so the smaller of the two name ranges is tested.
  template <class Visit>
  void for_each_candidate(std::uint32_t directory, std::string_view segment, Visit&& visit) const {
    if (!is_glob(segment)) {
      for (std::uint32_t e : index_.children_named(directory, segment)) visit(e);
      return;
    }
    const auto head = index_.children_with_prefix(directory, segment.substr(0, segment.find_first_of("*?")));
    const std::string_view tail = segment.substr(segment.find_last_of("*?") + 1);
    const auto by_tail = tail.empty() ? head : index_.children_with_suffix(directory, tail);
    for (std::uint32_t e : by_tail.size() < head.size() ? by_tail : head) {
      if (glob_match_segment(segment, index_.name(e))) visit(e);
    }
  }

  const PathIndex& index_;
  std::vector<std::string_view> pattern_;
};

// Pieces of a pattern segment hold no '*'; a '?' matches any one byte.
bool piece_matches_at(std::string_view text, std::string_view piece) {
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (piece[i] != '?' && piece[i] != text[i]) return false;
  }
  return true;
}

// The occurrences of a literal in a text, found in order from positions that
// never go back. Long literals go through Knuth-Morris-Pratt, so a literal
// that nearly matches everywhere still costs one pass over the text.
class LiteralCursor {
 public:
  LiteralCursor(std::string_view text, std::string_view literal) : text_(text), literal_(literal) {
    if (literal.size() <= kShortLiteral) return;
    border_.assign(literal.size(), 0);
    for (std::size_t i = 1, k = 0; i < literal.size(); ++i) {
      while (k > 0 && literal[i] != literal[k]) k = border_[k - 1];
      if (literal[i] == literal[k]) ++k;
      border_[i] = k;
    }
  }

  // The first occurrence that starts at from or later; from never decreases
  // from one call to the next.
  std::size_t next(std::size_t from) {
    if (found_ != std::string_view::npos && found_ >= from) return found_;
    if (done_) return std::string_view::npos;
    if (border_.empty()) {
      found_ = text_.find(literal_, from);
      done_ = found_ == std::string_view::npos;
      return found_;
    }
    // Occurrences from on lie wholly in text_[from..]: the text before needs
    // no reading.
    if (scan_ < from) {
      scan_ = from;
      matched_ = 0;
    }
    while (scan_ < text_.size()) {
      const char c = text_[scan_++];
      while (matched_ > 0 && c != literal_[matched_]) matched_ = border_[matched_ - 1];
      if (c == literal_[matched_]) ++matched_;
      if (matched_ == literal_.size()) {
        found_ = scan_ - matched_;
        matched_ = border_[matched_ - 1];
        if (found_ >= from) return found_;
      }
    }
    done_ = true;
    return found_ = std::string_view::npos;
  }

 private:
  static constexpr std::size_t kShortLiteral = 16;
  std::string_view text_;
  std::string_view literal_;
  std::vector<std::size_t> border_;
  std::size_t scan_ = 0;     // the next byte of text_ to read
  std::size_t matched_ = 0;  // bytes of literal_ matched up to scan_
  std::size_t found_ = std::string_view::npos;
  bool done_ = false;
};

// The leftmost place where a piece matches. A piece with '?'s matches where
// each of its literal runs occurs at its own offset: the runs take turns, and
// one that occurs only further on moves the place there, until every run
// agrees on one. Each run's occurrences are read once, in order.
std::size_t find_piece(std::string_view text, std::string_view piece) {
  if (piece.size() > text.size()) return std::string_view::npos;
  struct Run {
    std::size_t offset;
    LiteralCursor occurrences;
  };
  std::vector<Run> runs;
  for (std::size_t at = 0; at < piece.size();) {
    const auto end = std::min(piece.find('?', at), piece.size());
    if (end > at) runs.push_back({at, LiteralCursor(text, piece.substr(at, end - at))});
    at = end + 1;
  }
  if (runs.empty()) return 0;
  const std::size_t last = text.size() - piece.size();
  std::size_t place = 0;
  std::size_t agreed = 0;
  for (std::size_t j = 0;; j = (j + 1) % runs.size()) {
    const auto found = runs[j].occurrences.next(place + runs[j].offset);
    if (found == std::string_view::npos) return std::string_view::npos;
    if (found != place + runs[j].offset) {
      place = found - runs[j].offset;
      agreed = 0;
      if (place > last) return std::string_view::npos;
    }
    if (++agreed == runs.size()) return place;
  }
}

// With a '*' in the segment a pattern '*' facing it matches it plainly, so
// the pieces between the pattern's '*'s need not simply occur in order. The
// byte walk is followed wildcard by wildcard instead: after the walk makes a
// '*' its wildcard, it tries the places after it in order, each failing
// within the next piece unless the piece occurs there, so the next place
// worth a look is the piece's next occurrence. Only where that occurrence is
// followed by a '*' of the segment does the walk go on byte by byte, which
// is once per '*' of the segment at most. A segment with t of them costs
// its length plus t times the pattern's.
bool match_segment_holding_stars(std::string_view pattern, std::string_view segment) {
  const std::size_t m = pattern.size();
  const std::size_t n = segment.size();
  auto only_stars_from = [&](std::size_t p) { return pattern.find_first_not_of('*', p) == std::string_view::npos; };
  std::size_t p = 0;
  std::size_t s = 0;
  // Before the first wildcard every byte is matched as it comes.
  while (true) {
    if (s == n) return only_stars_from(p);
    if (p < m && (pattern[p] == '?' || pattern[p] == segment[s])) {
      ++p;
      ++s;
    } else if (p < m && pattern[p] == '*') {
      break;
    } else {
      return false;
    }
  }
  std::size_t star = p;  // the wildcard, first tried at segment[s]
  while (true) {
    const std::size_t next_star = std::min(pattern.find('*', star + 1), m);
    const std::string_view piece = pattern.substr(star + 1, next_star - star - 1);
    if (next_star == m) {
      // The last piece: every earlier place leaves bytes over, every later one
      // runs out of segment within the piece.
      return n - s >= piece.size() && piece_matches_at(segment.substr(n - piece.size()), piece);
    }
    for (std::size_t from = s;; ++from) {
      const auto found = find_piece(segment.substr(from), piece);
      if (found == std::string_view::npos) return false;
      from += found;
      std::size_t ap = next_star;
      std::size_t as = from + piece.size();
      while (as < n && ap < m && (pattern[ap] == '?' || pattern[ap] == segment[as])) {
        ++ap;
        ++as;
      }
      if (as == n) return only_stars_from(ap);
      if (ap < m && pattern[ap] == '*') {
        star = ap;
        s = as;
        break;
      }
    }
  }
}

}  // namespace

std::vector<std::string_view> split_segments(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    auto slash = s.find('/');
    out.push_back(s.substr(0, slash));
    if (slash == std::string_view::npos) break;
    s.remove_prefix(slash + 1);
  }
  return out;
}

std::optional<std::string> validate_resource_pattern(std::string_view pattern) {
  std::string_view trimmed = text::trim_unicode_whitespace(pattern);
  if (trimmed.empty()) return "resource pattern must be non-empty";
  if (trimmed.front() == '/') return "resource pattern '" + std::string(pattern) + "' must be relative";
  std::string_view rest = trimmed;
  while (true) {
    auto sep = rest.find_first_of("/\\");
    if (rest.substr(0, sep) == "..") {
      return "resource pattern '" + std::string(pattern) + "' escapes the recipe directory";
    }
    if (sep == std::string_view::npos) break;
    rest.remove_prefix(sep + 1);
  }
  return std::nullopt;
}

std::vector<std::uint32_t> expand_resource_pattern_entries(const CheckContext& ctx, std::string_view pattern) {
  std::string_view trimmed = text::trim_unicode_whitespace(pattern);
  // "./" goes before '\' turns into '/', so ".\agents" keeps its dot.
  while (trimmed.starts_with("./")) trimmed.remove_prefix(2);
  std::string normalized(trimmed);
  for (char& c : normalized) {
    if (c == '\\') c = '/';
  }

  if (!is_glob(normalized)) {
    const std::uint32_t entry = ctx.paths.find(normalized);
    if (entry == PathIndex::kNone) return {};
    return {entry};
  }
  // Snapshot paths are normalized: they hold no backslash to replace.
  return ctx.paths.sorted_entries(GlobWalk(ctx.paths, split_segments(normalized)).run());
}

std::vector<std::string_view> expand_resource_pattern(const CheckContext& ctx, std::string_view pattern) {
  auto entries = expand_resource_pattern_entries(ctx, pattern);
  std::vector<std::string_view> out;
  out.reserve(entries.size());
  for (auto e : entries) out.push_back(ctx.paths.path(e));
  return out;
}

// Whether P[i..] matches S[j..] depends only on (i, j), so the segment lists
// are matched with one row of that table per pattern segment, from the end.
// A "**" row is the suffix-or of the row below it; this keeps patterns with
// many "**" segments polynomial instead of trying every split.
bool glob_match_segments(const std::vector<std::string_view>& pattern, const std::vector<std::string_view>& path) {
  const std::size_t m = path.size();
  std::vector<char> below(m + 1, 0);
  std::vector<char> row(m + 1, 0);
  below[m] = 1;
  for (std::size_t i = pattern.size(); i-- > 0;) {
    if (pattern[i] == "**") {
      row[m] = below[m];
      for (std::size_t j = m; j-- > 0;) row[j] = below[j] || row[j + 1];
    } else {
      row[m] = 0;
      for (std::size_t j = 0; j < m; ++j) row[j] = below[j + 1] && glob_match_segment(pattern[i], path[j]);
    }
    std::swap(row, below);
  }
  return below[0] != 0;
}

// Without a '*' in the segment every pattern '*' is a wildcard, and the
// byte walk (glob_match_segment_by_walk) comes to this: the pieces between the pattern's '*'s occur
// in order, the first at the start, the last at the end, each of the others
// at its leftmost place after the one before (a later place never leaves more
// room). That takes one pass over the segment instead of one per place a '*'
// could end.
bool glob_match_segment(std::string_view pattern, std::string_view segment) {
  if (segment.find('*') != std::string_view::npos) return match_segment_holding_stars(pattern, segment);
  const auto first = pattern.find('*');
  if (first == std::string_view::npos) return pattern.size() == segment.size() && piece_matches_at(segment, pattern);
  const auto last = pattern.rfind('*');
  const std::string_view head = pattern.substr(0, first);
  const std::string_view tail = pattern.substr(last + 1);
  if (head.size() + tail.size() > segment.size()) return false;
  if (!piece_matches_at(segment, head) || !piece_matches_at(segment.substr(segment.size() - tail.size()), tail)) {
    return false;
  }
  std::string_view rest = segment.substr(head.size(), segment.size() - head.size() - tail.size());
  std::string_view middle = pattern.substr(first + 1, last - first);  // ends with the last '*'
  for (auto star = middle.find('*'); star != std::string_view::npos; star = middle.find('*')) {
    const std::string_view piece = middle.substr(0, star);
    middle.remove_prefix(star + 1);
    if (piece.empty()) continue;
    const auto at = find_piece(rest, piece);
    if (at == std::string_view::npos) return false;
    rest.remove_prefix(at + piece.size());
  }
  return true;
}

bool glob_match_segment_by_walk(std::string_view pattern, std::string_view segment) {
  std::size_t p = 0;
  std::size_t s = 0;
  std::size_t star = std::string_view::npos;
  std::size_t star_s = 0;
  while (s < segment.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == segment[s])) {
      ++p;
      ++s;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p;
      star_s = s;
      ++p;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      s = ++star_s;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace check
