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
//
// The most instructions follow the way RE2 compiles what it simplified. Each
// count below is at least what RE2 emits, so their sum bounds the program
// from above whatever RE2 merges or factors (merging and factoring only take
// away); tests/cpp/regex holds the bound against RE2's own count.
//
//   the program itself        8 (the failure and match instructions, and
//                             the loop in front of an unanchored pattern)
//   a literal character       its UTF-8 bytes; with case folded 1 for an
//                             ASCII character that is no letter, 16 for a
//                             letter, 32 for any other (a class of the up to
//                             four characters of its fold orbit)
//   an escaped character      4, or 32 with case folded
//   . and \d \s \w \D \S \W  132 and 330: classes of at most two and five
//                             ranges, each at most 66 instructions
//   ^ $ \A \z \b \B \C      1
//   a bracketed class         66 for each range and 5 for each single
//                             character when neither negated nor folded,
//                             and holding no Unicode or POSIX class; else
//                             what RE2 compiles it to on its own (a range
//                             splits into at most 16 UTF-8 sequences of one
//                             to four bytes, each with one instruction to
//                             reach it)
//   a group                   1, and 2 more when it captures
//   an alternation            2 for each '|'
//   x{n,m} x{n} x{n,} * + ?   m, n, n + 1 or 1 copies of x, and one for each
//                             optional copy and 2 more (the loop, the empty
//                             match of x{0})

#include "regex/pattern_scan.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "regex/group_scan.h"
#include "text/ascii.h"
#include "text/unicode.h"

namespace regex {

namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }


// Instructions of the model above.
constexpr std::uint64_t kProgramCost = 8;
constexpr std::uint64_t kEscapedCharCost = 4;
constexpr std::uint64_t kFoldedAsciiLetterCost = 16;
constexpr std::uint64_t kFoldedCharCost = 32;
constexpr std::uint64_t kRangeCost = 66;
constexpr std::uint64_t kClassCharCost = 5;
constexpr std::uint64_t kAnyCharCost = 2 * kRangeCost;
constexpr std::uint64_t kPerlClassCost = 5 * kRangeCost;
constexpr std::uint64_t kGroupCost = 1;
constexpr std::uint64_t kCaptureCost = 2;
constexpr std::uint64_t kAlternationCost = 2;
constexpr std::uint64_t kRepeatCost = 2;
// Folding a range costs RE2's parser a step for each fold in it, and there
// are some hundreds in all: a range counts its length, up to a cap, over
// this many. Escapes and POSIX classes count as capped ranges.
constexpr std::uint64_t kFoldRangeCap = 4096;
constexpr std::uint64_t kFoldStepsPerUnit = 16;

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class Scanner {
 public:
  Scanner(std::string_view p, bool folded) : p_(p), n_(p.size()), last_close_(p.rfind(":]")) {
    frames_.push_back(Frame{0, 0, false, 0, 0, 0, folded, false});
  }

  PatternScan run() {
    while (pos_ < n_) step();
    frames_.back().nodes = saturating_sum(frames_.back().nodes, pending_nodes_);
    frames_.back().cost = saturating_sum(frames_.back().cost, pending_cost_);
    frames_.back().least = saturating_sum(frames_.back().least, pending_least_);
    out_.most_other_instructions = kProgramCost;
    // A group left open fails to parse; only the outermost level counts.
    // RE2 matches the literal text after a leading ^ or \A without a
    // program, so then no literal counts.
    const bool anchored = p_.find('^') != std::string_view::npos || p_.find("\\A") != std::string_view::npos;
    if (!frames_.front().alternation && !anchored) out_.least_literal_instructions = frames_.front().least;
    for (const Frame& frame : frames_) {
      out_.simplified_nodes = saturating_sum(out_.simplified_nodes, frame.nodes);
      out_.most_other_instructions = saturating_sum(out_.most_other_instructions, frame.cost);
    }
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
    std::size_t first_atom;
    bool alternation;
    std::uint64_t nodes;  // of the atoms before the last one
    std::uint64_t cost;   // most instructions of the atoms before the last one
    std::uint64_t least;  // least instructions of their literal characters
    bool folded;
    bool captures;
  };

  bool folded() const { return frames_.back().folded; }

  // The most instructions of the literal character at pos.
  std::uint64_t char_cost(std::size_t pos) const {
    const text::Utf8Char ch = text::decode_utf8(p_, pos);
    const std::uint64_t size = std::max<std::size_t>(1, ch.size);
    if (!folded()) return size;
    if (size > 1) return kFoldedCharCost;
    return is_ascii_letter(static_cast<unsigned char>(p_[pos])) ? kFoldedAsciiLetterCost : 1;
  }

  // The most instructions of the escape at pos that is neither \Q nor a
  // class escape.
  std::uint64_t escape_cost(std::size_t pos) const {
    const char c = pos + 1 < n_ ? p_[pos + 1] : '\\';
    if (std::string_view("dDsSwW").find(c) != std::string_view::npos) return kPerlClassCost;
    if (std::string_view("bBAzC").find(c) != std::string_view::npos) return 1;
    return folded() ? kFoldedCharCost : kEscapedCharCost;
  }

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
    out_.class_escapes.push_back(ClassEscape{pos_, end, bracketed, bracketed ? 0u : 1u, folded()});
    if (!bracketed) {
      out_.class_atoms.push_back(ClassAtom{pos_, end, folded(), 1, 0, folded() ? fold_units(kFoldRangeCap) : 0});
    }
    pos_ = end;
  }

  static std::uint64_t fold_units(std::uint64_t span) {
    return std::min(span, kFoldRangeCap) / kFoldStepsPerUnit + 1;
  }

  void zero_from(std::size_t first) {
    for (std::size_t i = first; i < out_.class_escapes.size(); ++i) out_.class_escapes[i].least_copies = 0;
  }

  void set_atom(std::size_t first, std::uint64_t cost, std::uint64_t least = 0) {
    set_atom(first, out_.class_atoms.size(), cost, least, 1);
  }
  void set_atom(std::size_t first, std::size_t first_atom, std::uint64_t cost, std::uint64_t least,
                std::uint64_t nodes) {
    frames_.back().nodes = saturating_sum(frames_.back().nodes, pending_nodes_);
    frames_.back().cost = saturating_sum(frames_.back().cost, pending_cost_);
    frames_.back().least = saturating_sum(frames_.back().least, pending_least_);
    pending_nodes_ = nodes;
    pending_cost_ = cost;
    pending_least_ = least;
    atom_first_ = first;
    atom_first_class_ = first_atom;
    has_atom_ = true;
    atom_repeated_ = false;
  }

  // RE2 refuses a repetition right after another, but takes one after a
  // flag setting that follows another ("x*(?s){2}"): that repeats the
  // repetition.
  void repeat_atom(std::uint64_t least, std::uint64_t most) {
    if (has_atom_) {
      for (std::size_t i = atom_first_; i < out_.class_escapes.size(); ++i) {
        ClassEscape& escape = out_.class_escapes[i];
        escape.least_copies = saturating_product(escape.least_copies, least);
      }
      pending_nodes_ = saturating_product(pending_nodes_, std::max<std::uint64_t>(most, 1));
      const std::uint64_t copies = std::max<std::uint64_t>(most, 1);
      pending_cost_ = saturating_sum(saturating_product(pending_cost_, copies), copies - std::min(least, copies) + kRepeatCost);
      pending_least_ = saturating_product(pending_least_, least);
      for (std::size_t i = atom_first_class_; i < out_.class_atoms.size(); ++i) {
        out_.class_atoms[i].most_copies = saturating_product(out_.class_atoms[i].most_copies, copies);
      }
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

  // The end of the class member or range end at pos that is a character
  // or an escape, and the character when it is a literal one.
  std::size_t member_end(std::size_t pos, std::optional<char32_t>& literal) const {
    literal.reset();
    if (p_[pos] == '\\') return escape_end(pos);
    const text::Utf8Char ch = text::decode_utf8(p_, pos);
    if (ch.valid) literal = ch.code_point;
    return rune_end(pos);
  }

  void scan_class() {
    const std::size_t start = pos_;
    const bool fold = folded();
    ++pos_;  // '['
    bool known = !fold;
    if (pos_ < n_ && p_[pos_] == '^') {
      ++pos_;
      known = false;
    }
    std::uint64_t most = 0;
    std::uint64_t fold_work = 0;
    bool first = true;
    while (pos_ < n_ && (p_[pos_] != ']' || first)) {
      first = false;
      if (n_ - pos_ > 2 && p_[pos_] == '[' && p_[pos_ + 1] == ':') {
        if (last_close_ != std::string_view::npos && last_close_ >= pos_ + 2) {
          pos_ = p_.find(":]", pos_ + 2) + 2;
          known = false;
          fold_work = saturating_sum(fold_work, fold_units(kFoldRangeCap));
          continue;
        }
        // Read as the character '['; the ':' after it is the next member.
        out_.unclosed_posix_openers.push_back(pos_);
        most = saturating_sum(most, kClassCharCost);
        ++pos_;
        continue;
      }
      if (n_ - pos_ > 2 && p_[pos_] == '\\' && (p_[pos_ + 1] == 'p' || p_[pos_ + 1] == 'P')) {
        add_class_escape(class_escape_end(pos_), true);
        known = false;
        fold_work = saturating_sum(fold_work, fold_units(kFoldRangeCap));
        continue;
      }
      if (n_ - pos_ >= 2 && p_[pos_] == '\\' &&
          std::string_view("dDsSwW").find(p_[pos_ + 1]) != std::string_view::npos) {
        pos_ += 2;
        most = saturating_sum(most, kPerlClassCost);
        fold_work = saturating_sum(fold_work, fold_units(kFoldRangeCap));
        continue;
      }
      std::optional<char32_t> lo;
      pos_ = member_end(pos_, lo);
      if (pos_ + 1 < n_ && p_[pos_] == '-' && p_[pos_ + 1] != ']') {
        std::optional<char32_t> hi;
        pos_ = member_end(pos_ + 1, hi);
        most = saturating_sum(most, kRangeCost);
        const std::uint64_t span = lo && hi && *hi >= *lo ? *hi - *lo + 1 : kFoldRangeCap;
        fold_work = saturating_sum(fold_work, fold_units(span));
      } else {
        most = saturating_sum(most, kClassCharCost);
        fold_work = saturating_sum(fold_work, 1);
      }
    }
    if (pos_ < n_) ++pos_;  // ']'
    out_.class_atoms.push_back(ClassAtom{start, pos_, fold, 1, known ? std::max<std::uint64_t>(most, 1) : 0,
                                         fold ? fold_work : 0});
  }

  void open_group() {
    const GroupOpener opener = read_group_opener(p_, pos_);
    const bool malformed = opener.end - pos_ >= 2 && p_[pos_ + 1] == '?' && p_[opener.end - 1] != ':' &&
                           p_[opener.end - 1] != '>' && opener.end < n_;
    // RE2 reads flags after "(?" until ':' or ')'; an 'i' among them folds
    // case from there on, or after a '-' stops folding.
    bool fold = folded();
    if (opener.end - pos_ >= 3 && p_[pos_ + 1] == '?' && p_.substr(pos_ + 2, 2) != "P<") {
      bool negated = false;
      for (std::size_t i = pos_ + 2; i < n_ && std::string_view("imsU-").find(p_[i]) != std::string_view::npos; ++i) {
        if (p_[i] == '-') negated = true;
        if (p_[i] == 'i') {
          fold = !negated;
          out_.fold_flags.push_back(i);
        }
      }
    }
    const bool captures = opener.end - pos_ == 1 || p_[pos_ + 1] != '?' || p_.substr(pos_ + 2, 2) == "P<";
    pos_ = opener.end;
    if (!opener.opens_group) {  // a flag setting keeps the atom before it
      frames_.back().folded = fold;
      return;
    }
    // RE2 fails on "(?" and flags followed by anything else, quoting that
    // character too: it belongs to the failure, not to a token of its own.
    if (malformed) pos_ = rune_end(pos_);
    frames_.back().nodes = saturating_sum(frames_.back().nodes, pending_nodes_);
    frames_.back().cost = saturating_sum(frames_.back().cost, pending_cost_);
    frames_.back().least = saturating_sum(frames_.back().least, pending_least_);
    pending_nodes_ = 0;
    pending_cost_ = 0;
    pending_least_ = 0;
    frames_.push_back(Frame{out_.class_escapes.size(), out_.class_atoms.size(), false, 0, 0, 0, fold, captures});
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
    const std::uint64_t cost =
        saturating_sum(saturating_sum(frame.cost, pending_cost_), kGroupCost + (frame.captures ? kCaptureCost : 0));
    const std::uint64_t least = frame.alternation ? 0 : saturating_sum(frame.least, pending_least_);
    frames_.pop_back();
    if (frame.alternation) zero_from(frame.first_escape);
    pending_nodes_ = 0;
    pending_cost_ = 0;
    pending_least_ = 0;
    set_atom(frame.first_escape, frame.first_atom, cost, least, nodes);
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
          const std::size_t text_end = e == std::string_view::npos ? n_ : e;
          if (text_end > pos_ + 2) {
            std::uint64_t cost = 0;
            std::uint64_t chars = 0;
            for (std::size_t i = pos_ + 2; i < text_end; i = rune_end(i)) {
              cost = saturating_sum(cost, char_cost(i));
              ++chars;
            }
            set_atom(escapes, cost, chars);
          }
          pos_ = end;
        } else if (pos_ + 2 < n_ && (p_[pos_ + 1] == 'p' || p_[pos_ + 1] == 'P')) {
          set_atom(escapes, 0);
          add_class_escape(class_escape_end(pos_), false);
        } else {
          set_atom(escapes, escape_cost(pos_));
          pos_ = escape_end(pos_);
        }
        return;
      }
      case '[':
        set_atom(escapes, 0);
        scan_class();
        return;
      case '(': open_group(); return;
      case ')': close_group(); return;
      case '|':
        frames_.back().alternation = true;
        frames_.back().nodes = saturating_sum(frames_.back().nodes, pending_nodes_);
        frames_.back().cost = saturating_sum(frames_.back().cost, saturating_sum(pending_cost_, kAlternationCost));
        pending_nodes_ = 0;
        pending_cost_ = 0;
        pending_least_ = 0;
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
        set_atom(escapes, 1);
        ++pos_;
        return;
      }
      case '.':
        set_atom(escapes, kAnyCharCost);
        ++pos_;
        return;
      default:
        // '^' and '$' are no characters; every other one is at least an
        // instruction.
        set_atom(escapes, char_cost(pos_), c == '^' || c == '$' ? 0 : 1);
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
  std::size_t atom_first_class_ = 0;
  std::uint64_t pending_cost_ = 0;  // of the last atom, while a repetition may follow
  std::uint64_t pending_least_ = 0;
  bool has_atom_ = false;
  bool atom_repeated_ = false;
  std::uint64_t pending_nodes_ = 0;  // of the last atom, while a repetition may follow
  PatternScan out_;
};

}  // namespace

PatternScan scan_pattern(std::string_view pattern, bool folded) { return Scanner(pattern, folded).run(); }

}  // namespace regex
