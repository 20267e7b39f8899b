// The pass that reads a pattern's tokens as RE2's parser does:
//
//   \Q ... \E                literal text up to \E or the end of the pattern
//   \pX \p{Name} \PX \P{Name} a Unicode class escape
//   \x{...} \xHH \0oo \1oo   other escapes; \ and one character for the rest
//   [ ^? members ]           a class: "]" right after the opening is a member;
//                            each member is "[:name:]", a Unicode class
//                            escape, \d \s \w or a capital of them, or a
//                            character or escape, with "-" and a range end
//                            after it unless "]" follows the "-"
//   ( (?: (?flags: (?P<name> open a group; (?flags) opens none
//   * + ? {n} {n,} {n,m}     repeat the atom before; a ? after one makes it
//                            non-greedy; a { that does not read as a count
//                            is a literal
//   |                        alternation
//
// RE2 looks for "[:" at the start of every class member and, when it finds
// one, searches the rest of the pattern for ":]". The start of the pattern's
// last ":]" answers that search for every "[:" after it at once.
//
// The least number of copies of a class escape that a program holds follows
// the way RE2 simplifies before it compiles: x{n,m} and x{n,} become n
// copies of x followed by optional ones, x+ and x* keep one copy, x{0} none.
// RE2 also merges neighbouring repetitions of one atom (x*x{3} becomes
// x{3,}, three copies), so an optional repetition counts as no copy, which
// keeps the sum of the parts a lower bound. Alternatives may be merged into
// one class or factored, so nothing inside an alternation counts. The most
// nodes of the simplified form count each atom once, times the most copies
// of every repetition around it.

#include "regex/pattern_scan.h"

#include <algorithm>
#include <limits>

#include "regex/group_scan.h"
#include "text/ascii.h"
#include "text/unicode.h"

namespace regex {

namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Counts stop at 2^32, far past anything RE2 builds.
constexpr std::uint64_t kCountCap = std::numeric_limits<std::uint32_t>::max();

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
  return std::min(std::min(a, kCountCap) * std::min(b, kCountCap), kCountCap);
}

std::uint64_t saturating_sum(std::uint64_t a, std::uint64_t b) { return std::min(a + b, kCountCap); }

class Scanner {
 public:
  explicit Scanner(std::string_view p) : p_(p), n_(p.size()), last_close_(p.rfind(":]")) {}

  PatternScan run() {
    frames_.push_back(Frame{0, false, 0});
    while (pos_ < n_) step();
    frames_.back().nodes = saturating_sum(frames_.back().nodes, pending_nodes_);
    for (const Frame& frame : frames_) out_.simplified_nodes = saturating_sum(out_.simplified_nodes, frame.nodes);
    // A group left open fails to parse, and the bound is only asked of
    // patterns that parse.
    for (const Frame& frame : frames_) {
      if (frame.alternation) zero_from(frame.first_escape);
    }
    return std::move(out_);
  }

 private:
  struct Frame {
    std::size_t first_escape;
    bool alternation;
    std::uint64_t nodes;  // of the atoms before the last one
  };

  std::size_t rune_end(std::size_t pos) const {
    return pos + std::max<std::size_t>(1, text::decode_utf8(p_, pos).size);
  }

  // The end of the escape at pos that is neither \Q nor a class escape.
  std::size_t escape_end(std::size_t pos) const {
    if (pos + 1 >= n_) return n_;
    const char c = p_[pos + 1];
    std::size_t end = pos + 2;
    if (c == '0' || (c >= '1' && c <= '7' && end < n_ && is_octal(p_[end]))) {
      for (int i = 0; i < 2 && end < n_ && is_octal(p_[end]); ++i) ++end;
      return end;
    }
    if (c == 'x') {
      if (end < n_ && p_[end] == '{') {
        const std::size_t close = p_.find('}', end + 1);
        return close == std::string_view::npos ? n_ : close + 1;
      }
      return std::min(end + 2, n_);
    }
    return rune_end(pos + 1);
  }

  // The end of the class escape at pos ("\p" or "\P" at pos, pos + 2 < n_).
  std::size_t class_escape_end(std::size_t pos) const {
    if (p_[pos + 2] != '{') return rune_end(pos + 2);
    const std::size_t close = p_.find('}', pos + 3);
    return close == std::string_view::npos ? n_ : close + 1;
  }

  void add_class_escape(std::size_t end, bool bracketed) {
    out_.class_escapes.push_back(ClassEscape{pos_, end, bracketed, bracketed ? 0u : 1u});
    pos_ = end;
  }

  void zero_from(std::size_t first) {
    for (std::size_t i = first; i < out_.class_escapes.size(); ++i) out_.class_escapes[i].least_copies = 0;
  }

  void set_atom(std::size_t first, std::uint64_t nodes = 1) {
    frames_.back().nodes = saturating_sum(frames_.back().nodes, pending_nodes_);
    pending_nodes_ = nodes;
    atom_first_ = first;
    has_atom_ = true;
    atom_repeated_ = false;
  }

  void repeat_atom(std::uint64_t least, std::uint64_t most) {
    if (has_atom_ && !atom_repeated_) {
      for (std::size_t i = atom_first_; i < out_.class_escapes.size(); ++i) {
        ClassEscape& escape = out_.class_escapes[i];
        escape.least_copies = saturating_product(escape.least_copies, least);
      }
      pending_nodes_ = saturating_product(pending_nodes_, std::max<std::uint64_t>(most, 1));
    }
    atom_repeated_ = true;
    if (pos_ < n_ && p_[pos_] == '?') ++pos_;  // non-greedy
  }

  // A count without a leading zero, below RE2's bound on what it reads.
  bool read_integer(std::size_t& pos, std::uint64_t& value) const {
    if (pos >= n_ || !text::is_ascii_digit(p_[pos])) return false;
    if (pos + 1 < n_ && p_[pos] == '0' && text::is_ascii_digit(p_[pos + 1])) return false;
    value = 0;
    while (pos < n_ && text::is_ascii_digit(p_[pos])) {
      if (value >= 100000000) return false;
      value = value * 10 + static_cast<std::uint64_t>(p_[pos] - '0');
      ++pos;
    }
    return true;
  }

  // "{n}", "{n,}" or "{n,m}" at pos_: its end, least count and most copies
  // (n + 1 for "{n,}", n copies and a loop).
  bool read_count(std::size_t& end, std::uint64_t& least, std::uint64_t& most) const {
    std::size_t pos = pos_ + 1;
    if (!read_integer(pos, least) || pos >= n_) return false;
    most = least;
    if (p_[pos] == ',') {
      ++pos;
      if (pos >= n_) return false;
      most = least + 1;
      if (p_[pos] != '}' && !read_integer(pos, most)) return false;
    }
    if (pos >= n_ || p_[pos] != '}') return false;
    end = pos + 1;
    return true;
  }

  // A class member or range end that is a character or an escape.
  std::size_t member_char_end(std::size_t pos) const { return p_[pos] == '\\' ? escape_end(pos) : rune_end(pos); }

  void scan_class() {
    ++pos_;  // '['
    if (pos_ < n_ && p_[pos_] == '^') ++pos_;
    bool first = true;
    while (pos_ < n_ && (p_[pos_] != ']' || first)) {
      first = false;
      if (n_ - pos_ > 2 && p_[pos_] == '[' && p_[pos_ + 1] == ':') {
        if (last_close_ != std::string_view::npos && last_close_ >= pos_ + 2) {
          pos_ = p_.find(":]", pos_ + 2) + 2;
          continue;
        }
        // Read as the character '['; the ':' after it is the next member.
        out_.unclosed_posix_openers.push_back(pos_);
        ++pos_;
        continue;
      }
      if (n_ - pos_ > 2 && p_[pos_] == '\\' && (p_[pos_ + 1] == 'p' || p_[pos_ + 1] == 'P')) {
        add_class_escape(class_escape_end(pos_), true);
        continue;
      }
      if (n_ - pos_ >= 2 && p_[pos_] == '\\' &&
          std::string_view("dDsSwW").find(p_[pos_ + 1]) != std::string_view::npos) {
        pos_ += 2;
        continue;
      }
      pos_ = member_char_end(pos_);
      if (pos_ + 1 < n_ && p_[pos_] == '-' && p_[pos_ + 1] != ']') pos_ = member_char_end(pos_ + 1);
    }
    if (pos_ < n_) ++pos_;  // ']'
  }

  void open_group() {
    const GroupOpener opener = read_group_opener(p_, pos_);
    const bool malformed = opener.end - pos_ >= 2 && p_[pos_ + 1] == '?' && p_[opener.end - 1] != ':' &&
                           p_[opener.end - 1] != '>' && opener.end < n_;
    pos_ = opener.end;
    if (!opener.opens_group) return;  // a flag setting keeps the atom before it
    // RE2 fails on "(?" and flags followed by anything else, quoting that
    // character too: it belongs to the failure, not to a token of its own.
    if (malformed) pos_ = rune_end(pos_);
    frames_.back().nodes = saturating_sum(frames_.back().nodes, pending_nodes_);
    pending_nodes_ = 0;
    frames_.push_back(Frame{out_.class_escapes.size(), false, 0});
    has_atom_ = false;
  }

  void close_group() {
    ++pos_;
    if (frames_.size() == 1) {
      has_atom_ = false;  // closes nothing: RE2 fails here
      return;
    }
    const Frame frame = frames_.back();
    const std::uint64_t nodes = saturating_sum(frame.nodes, pending_nodes_);
    frames_.pop_back();
    if (frame.alternation) zero_from(frame.first_escape);
    pending_nodes_ = 0;
    set_atom(frame.first_escape, nodes);
  }

  void step() {
    const char c = p_[pos_];
    const std::size_t escapes = out_.class_escapes.size();
    switch (c) {
      case '\\': {
        if (pos_ + 1 < n_ && p_[pos_ + 1] == 'Q') {
          const std::size_t e = p_.find("\\E", pos_ + 2);
          const std::size_t end = e == std::string_view::npos ? n_ : e + 2;
          // An empty \Q\E adds no atom: a repetition after it repeats the
          // atom before it.
          if (end - pos_ > (e == std::string_view::npos ? 2 : 4)) set_atom(escapes);
          pos_ = end;
        } else if (pos_ + 2 < n_ && (p_[pos_ + 1] == 'p' || p_[pos_ + 1] == 'P')) {
          set_atom(escapes);
          add_class_escape(class_escape_end(pos_), false);
        } else {
          set_atom(escapes);
          pos_ = escape_end(pos_);
        }
        return;
      }
      case '[':
        set_atom(escapes);
        scan_class();
        return;
      case '(': open_group(); return;
      case ')': close_group(); return;
      case '|':
        frames_.back().alternation = true;
        frames_.back().nodes = saturating_sum(frames_.back().nodes, pending_nodes_);
        pending_nodes_ = 0;
        has_atom_ = false;
        ++pos_;
        return;
      case '*':
      case '?':
        ++pos_;
        repeat_atom(0, 1);
        return;
      case '+':
        ++pos_;
        repeat_atom(1, 1);
        return;
      case '{': {
        std::size_t end = 0;
        std::uint64_t least = 0;
        std::uint64_t most = 0;
        if (read_count(end, least, most)) {
          pos_ = end;
          repeat_atom(least, most);
          return;
        }
        set_atom(escapes);
        ++pos_;
        return;
      }
      default:
        set_atom(escapes);
        pos_ = rune_end(pos_);
        return;
    }
  }

  std::string_view p_;
  std::size_t n_;
  std::size_t last_close_;
  std::size_t pos_ = 0;
  std::vector<Frame> frames_;
  std::size_t atom_first_ = 0;
  bool has_atom_ = false;
  bool atom_repeated_ = false;
  std::uint64_t pending_nodes_ = 0;  // of the last atom, while a repetition may follow
  PatternScan out_;
};

}  // namespace

PatternScan scan_pattern(std::string_view pattern) { return Scanner(pattern).run(); }

}  // namespace regex
