// The tokenizer's scalars: block scalars with their header, chomping and
// indentation; single- and double-quoted scalars with folding and escapes;
// plain scalars (YAML 1.2.2 chapters 7 and 8). A scalar that is taken as
// written stays a view of the input; one that folding or escapes change is
// built once and stored in the arena.

#include <cstring>
#include <string>

#include "text/ascii.h"
#include "text/unicode.h"
#include "yaml/messages.h"
#include "yaml/scan_chars.h"
#include "yaml/scanner.h"

namespace yaml::detail {

// Consumes the indentation and empty lines in front of a block scalar line.
// With the indentation still unknown (indent < 0) it is taken from the first
// line that has content.
bool Scanner::scan_block_breaks(std::int64_t& indent, std::string& breaks, std::int64_t& max_blank) {
  // Each pass reads one line's indentation, all its spaces while the indentation is unknown, then
  // either records the line break as '\n' in breaks or stops with col_ at the line's content.
  while (true) {
    while ((indent < 0 || static_cast<std::int64_t>(col_) < indent) && at() == ' ') {
      ++pos_;
      ++col_;
    }
    // With the indentation unknown a tab fails at or left of indent_ and otherwise starts the
    // content; with it known, a line of blanks only counts as empty and any other line stops here,
    // short of indent, which ends the scalar.
    if ((indent < 0 || static_cast<std::int64_t>(col_) < indent) && at() == '\t') {
      if (indent < 0) {
        // The first line that is not made of spaces sets the indentation; a
        // tab may not stand where that indentation is still owed.
        if (static_cast<std::int64_t>(col_) <= indent_) return fail_here(msg::kBlockScalarTab);
        break;
      }
      std::size_t i = pos_;
      while (i < in_.size() && (in_[i] == ' ' || in_[i] == '\t')) ++i;
      bool empty_line = i >= in_.size() || in_[i] == '\n' || in_[i] == '\r';
      if (!empty_line) break;
      std::size_t n = i - pos_;
      pos_ = i;
      col_ += static_cast<std::uint32_t>(n);
    }
    if (eof()) {
      // A last line of spaces without its line break still counts as a line.
      if (col_ > 0) {
        if (static_cast<std::int64_t>(col_) > max_blank) max_blank = col_;
        breaks += '\n';
      }
      break;
    }
    if (!brk()) break;
    if (static_cast<std::int64_t>(col_) > max_blank) max_blank = col_;
    breaks += '\n';
    skip_break();
  }
  return true;
}

// Header indicators come at most once each, in either order: '+' keeps final breaks (chomp 1), '-'
// strips them (-1), none clips (0), and a digit 1 to 9 fixes the indentation; a repeated indicator
// fails the header check.
bool Scanner::fetch_block_scalar(bool literal) {
  in_document_ = true;
  if (!remove_simple_key()) return false;
  simple_key_allowed_ = true;
  Token t{Tok::scalar, literal ? ScalarStyle::literal : ScalarStyle::folded, here(), {}, {}, 0, 0};
  advance();
  int chomp = 0;
  int increment = 0;
  for (int k = 0; k < 2; ++k) {
    char c = at();
    if ((c == '+' || c == '-') && chomp == 0) {
      chomp = c == '+' ? 1 : -1;
      advance();
    } else if (text::is_ascii_digit(c) && increment == 0) {
      if (c == '0') return fail_here(msg::kBlockScalarZero);
      increment = c - '0';
      advance();
    }
  }
  if (!blankz() && at() != '#') return fail_here(msg::kBlockScalarHeader);
  while (blank()) advance();
  if (at() == '#') {
    if (in_[pos_ - 1] != ' ' && in_[pos_ - 1] != '\t') return fail_here(msg::kCommentNeedsSpace);
    if (!scan_comment()) return false;
  }
  if (!eof() && !brk()) return fail_here(msg::kBlockScalarHeader);
  if (eof()) {
    push(t);  // a header at the very end: no content
    return true;
  }
  skip_break();

  // An indentation indicator counts from the indentation of the enclosing
  // node (-1 at the top of a document, YAML 1.2.2 section 8.1.1.1).
  std::int64_t indent = -1;
  // At the top of a document, indent_ -1 and "|2" give indent 1.
  if (increment) indent = indent_ + increment < 0 ? 0 : indent_ + increment;
  std::string& out = token_text_;
  out.clear();
  std::string& trailing = held_breaks_;
  trailing.clear();
  // leading_break holds the last content line's break until the next line shows whether folding
  // makes it a space; leading_blank says whether that line began with a blank.
  std::string_view leading_break;
  bool leading_blank = false;

  std::int64_t max_blank = 0;
  bool auto_indent = indent < 0;
  if (!scan_block_breaks(indent, trailing, max_blank)) return false;
  // The first content line sets the indentation, or the widest empty line when there is no
  // content; empty lines deeper than the content fail, as four spaces before "  x" under a parent
  // at 0. Content at or left of the parent is raised past by indent_ + 1, leaving the scalar
  // empty.
  if (auto_indent) {
    std::int64_t content_col = col_;
    bool has_content = !eof() && !(col_ == 0 && document_indicator());
    indent = has_content ? content_col : max_blank;
    if (has_content && max_blank > content_col && content_col > indent_) return fail_here(msg::kBlockScalarIndent);
    if (indent < max_blank) indent = max_blank;
    if (indent < indent_ + 1) indent = indent_ + 1;
    if (indent < 0) indent = 0;
  }

  // Each pass takes one content line at exactly the indentation; a shorter indentation, the end or
  // a document marker at column 0 ends the scalar.
  while (static_cast<std::int64_t>(col_) == indent && !eof()) {
    if (col_ == 0 && document_indicator()) break;
    bool trailing_blank = blank();
    // Folding makes the break a space only between lines that start with no blank and have no
    // empty line between; otherwise the empty lines' breaks stand in, so "a", "", "b" fold to
    // "a\nb". Literal scalars keep every break.
    if (!literal && !leading_break.empty() && !leading_blank && !trailing_blank) {
      if (trailing.empty()) out += ' ';
      leading_break = {};
    } else {
      out += leading_break;
      leading_break = {};
    }
    out += trailing;
    trailing.clear();
    leading_blank = blank();
    std::size_t from = pos_;
    skip_to_line_end();
    std::size_t n = pos_ - from;
    out.append(in_.data() + from, n);
    // A last line holding only blanks at the end of input is treated as if it ended with a break;
    // a content line there adds none.
    if (eof()) {
      bool blank_line = in_.find_first_not_of(" \t", from) >= from + n;
      if (blank_line) leading_break = "\n";
      break;
    }
    leading_break = "\n";
    skip_break();
    std::int64_t ignored = 0;
    if (!scan_block_breaks(indent, trailing, ignored)) return false;
  }
  // For a body "a" followed by an empty line, clip gives "a\n", keep "a\n\n" and strip "a".
  if (chomp != -1) out += leading_break;
  if (chomp == 1) out += trailing;
  t.text = arena_.store(out);
  push(t);
  return true;
}

// Called at the backslash: at(1) names the escape, the character is appended to out as UTF-8, and
// every failure points at the backslash.
bool Scanner::scan_escape(std::string& out) {
  Pos start = here();
  char c = at(1);
  int hex_digits = 0;
  switch (c) {
    case '0': out += '\0'; break;
    case 'a': out += '\x07'; break;
    case 'b': out += '\x08'; break;
    case 't':
    case '\t': out += '\t'; break;
    case 'n': out += '\n'; break;
    case 'v': out += '\x0B'; break;
    case 'f': out += '\x0C'; break;
    case 'r': out += '\r'; break;
    case 'e': out += '\x1B'; break;
    case ' ': out += ' '; break;
    case '"': out += '"'; break;
    case '/': out += '/'; break;
    case '\\': out += '\\'; break;
    case 'N': text::append_utf8(out, 0x85); break;
    case '_': text::append_utf8(out, 0xA0); break;
    case 'L': text::append_utf8(out, 0x2028); break;
    case 'P': text::append_utf8(out, 0x2029); break;
    case 'x': hex_digits = 2; break;
    case 'u': hex_digits = 4; break;
    case 'U': hex_digits = 8; break;
    default: return fail(msg::kEscapeUnknown, start);
  }
  pos_ += 2;
  col_ += 2;
  if (hex_digits == 0) return true;
  auto read_hex = [&](int digits, std::uint32_t& value) {
    value = 0;
    for (int k = 0; k < digits; ++k) {
      if (!text::is_ascii_hex(at(k))) return false;
      value = value * 16 + static_cast<std::uint32_t>(text::hex_value(at(k)));
    }
    pos_ += digits;
    col_ += digits;
    return true;
  };
  std::uint32_t cp = 0;
  if (!read_hex(hex_digits, cp)) return fail(msg::kEscapeHex, start);
  if (hex_digits == 4 && cp >= 0xD800 && cp <= 0xDBFF) {
    if (at() != '\\' || at(1) != 'u') return fail(msg::kEscapeHighSurrogate, start);
    pos_ += 2;
    col_ += 2;
    std::uint32_t low = 0;
    if (!read_hex(4, low)) return fail(msg::kEscapeLowSurrogateHex, start);
    if (low < 0xDC00 || low > 0xDFFF) return fail(msg::kEscapeInvalidLow, start);
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  } else if (hex_digits == 4 && cp >= 0xDC00 && cp <= 0xDFFF) {
    return fail(msg::kEscapeUnpairedLow, start);
  } else if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return fail(msg::kEscapeInvalidCode, start);
  }
  text::append_utf8(out, cp);
  return true;
}

bool Scanner::fetch_quoted(bool single) {
  in_document_ = true;
  // A quoted scalar may be an implicit key, so its start is saved as a possible simple key.
  if (!save_simple_key()) return false;
  simple_key_allowed_ = false;
  Token t{Tok::scalar, single ? ScalarStyle::single_quoted : ScalarStyle::double_quoted, here(), {}, {}, 0, 0};
  const char quote = single ? '\'' : '"';
  advance();

  // Fast path: one line without escapes is a slice of the input.
  {
    std::size_t i = pos_;
    const std::size_t n = in_.size();
    while (i < n) {
      char c = in_[i];
      if (c == quote || c == '\n' || c == '\r' || (!single && c == '\\')) break;
      ++i;
    }
    // The slice holds only if the closing quote comes before any break or backslash; a "''" there
    // is an escaped quote and needs the slow path.
    if (i < n && in_[i] == quote && !(single && i + 1 < n && in_[i + 1] == '\'')) {
      std::size_t from = pos_;
      advance_bytes(i - from);
      t.text = in_.substr(from, i - from);
      advance();
      push(t);
      adjacent_value_ = true;
      goto trailing;
    }
  }
  {
    std::string& out = token_text_;
    out.clear();
    std::string& whitespaces = held_blanks_;
    std::string& trailing_breaks = held_breaks_;
    while (true) {
      // The slow path reads one line per pass; the end of input fails at the opening quote.
      if (col_ == 0 && document_indicator()) return fail_here(msg::kQuotedDocumentIndicator);
      if (eof()) return fail(msg::kUnclosedQuote, t.pos);
      bool leading_blanks = false;
      while (!blankz()) {
        char c = at();
        // "''" gives one quote, a backslash before a break joins the lines, other escapes are
        // decoded, and any other character is copied whole while the column moves one per
        // character.
        if (single && c == '\'' && at(1) == '\'') {
          out += '\'';
          pos_ += 2;
          col_ += 2;
        } else if (c == quote) {
          break;
        } else if (!single && c == '\\' && (at(1) == '\n' || at(1) == '\r')) {
          ++pos_;
          ++col_;
          skip_break();
          leading_blanks = true;
          break;
        } else if (!single && c == '\\') {
          if (!scan_escape(out)) return false;
        } else {
          std::size_t len = char_len();
          out.append(in_.data() + pos_, len);
          pos_ += len;
          ++col_;
        }
      }
      if (at() == quote && !eof()) break;
      whitespaces.clear();
      trailing_breaks.clear();
      bool have_leading_break = false;
      // Blanks before a break are dropped, and so are those after it, which are the next line's
      // indentation; only blanks with no break stay. Breaks after the first, or all breaks after
      // an escaped one, go into trailing_breaks.
      while (blank() || brk()) {
        if (blank()) {
          if (!leading_blanks) whitespaces += at();
          ++pos_;
          ++col_;
        } else {
          if (!leading_blanks) {
            whitespaces.clear();
            have_leading_break = true;
            leading_blanks = true;
          } else {
            trailing_breaks += '\n';
          }
          skip_break();
          // Continuation lines must be indented past the enclosing block collection.
          std::int64_t spaces = 0;
          while (at(spaces) == ' ') ++spaces;
          std::size_t k = spaces;
          while (blank(k)) ++k;
          // A continuation line with content must sit past indent_; the error points at its first
          // non-space.
          if (!eof(k) && !brk(k) && indent_ >= 0 && spaces <= indent_) {
            pos_ += spaces;
            col_ += static_cast<std::uint32_t>(spaces);
            return fail_here(msg::kQuotedIndentation);
          }
        }
      }
      // One break folds to a space and n + 1 breaks to n newlines, so 'a', an empty line, '  b'
      // read "a\nb"; after an escaped break only the empty lines count, so a, escaped break, "  b"
      // read "ab".
      if (leading_blanks) {
        if (have_leading_break) {
          if (trailing_breaks.empty()) {
            out += ' ';
          } else {
            out += trailing_breaks;
          }
        } else {
          out += trailing_breaks;
        }
      } else {
        out += whitespaces;
      }
    }
    advance();
    t.text = arena_.store(out);
    push(t);
    adjacent_value_ = true;
  }
trailing:
  // What may follow a quoted scalar on its line.
  {
    // After the closing quote and optional blanks, block context allows only the line's end, '#'
    // or ':'; flow context also allows ',', ']', '}' and any blank separation. The error column
    // adds the blanks, one column each.
    std::size_t i = pos_;
    while (i < in_.size() && (in_[i] == ' ' || in_[i] == '\t')) ++i;
    char c = i < in_.size() ? in_[i] : '\n';
    bool flow = !brackets_.empty();
    bool ok;
    if (flow) {
      ok = i > pos_ || c == '\n' || c == '\r' || c == ',' || c == ']' || c == '}' || c == ':' || c == '#';
    } else {
      ok = c == '\n' || c == '\r' || c == '#' || c == ':';
    }
    if (!ok) {
      Pos p = here();
      p.column += static_cast<std::uint32_t>(i - pos_);
      return fail(single ? msg::kTrailingAfterSingle : msg::kTrailingAfterDouble, p);
    }
  }
  return true;
}

bool Scanner::fetch_plain() {
  if (!save_simple_key()) return false;
  Token t{Tok::scalar, ScalarStyle::plain, here(), {}, {}, 0, 0};
  const bool flow = !brackets_.empty();
  const unsigned char stops = kSpaceOrBreak | kColon | (flow ? kFlowIndicator : 0);
  const std::int64_t indent = indent_ + 1;
  const std::size_t start = pos_;
  std::size_t end = pos_;
  // built is set once a fold changes the text; until then the token is the view from start to end.
  bool built = false;
  bool pending_fold = false;
  std::size_t pending_breaks = 0;  // empty lines inside the fold
  std::size_t ws_from = 0, ws_to = 0;
  bool ended_with_break = false;
  std::string& out = token_text_;
  const char* data = in_.data();
  const std::size_t n = in_.size();

  while (true) {
    if (col_ == 0 && document_indicator()) break;
    if (pos_ < n && data[pos_] == '#') {
      // After a break a comment ends the scalar in block context; this looks past comment and
      // empty lines and fails if the next content line, not a marker at column 0, is indented
      // enough to have continued it, unless indent is 0.
      if (pending_fold && !flow) {
        // A comment line followed by a line that would continue this scalar.
        std::size_t i = pos_;
        while (i < n) {
          std::size_t line_start = i;
          std::size_t spaces = 0;
          while (i < n && data[i] == ' ') ++i, ++spaces;
          while (i < n && data[i] == '\t') ++i;
          if (i >= n) break;
          if (data[i] == '#' || data[i] == '\n' || data[i] == '\r') {
            while (i < n && data[i] != '\n' && data[i] != '\r') ++i;
            if (i < n && data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
            if (i < n) ++i;
            continue;
          }
          bool marker = spaces == 0 && line_start + 3 <= n &&
                        (in_.compare(line_start, 3, "---") == 0 || in_.compare(line_start, 3, "...") == 0);
          if (!marker && static_cast<std::int64_t>(spaces) >= indent && indent > 0) {
            return fail_here(msg::kCommentIntercepting);
          }
          break;
        }
      }
      break;
    }
    // One run of non-blank characters.
    std::size_t i = pos_;
    unsigned char seen = 0;  // the bits of every byte of the run: past 0x7F, not every byte is a character
    while (true) {
      i = plain_run_candidate(data, i, n, flow, seen);
      // A ':' ends the run only where the next byte makes it an indicator.
      if (i >= n || plain_class(data[i]) != kColon || i + 1 >= n || (plain_class(data[i + 1]) & stops & ~kColon) != 0) {
        break;
      }
      ++i;
    }
    // An empty run ends the scalar, as at ": " or at a flow indicator.
    if (i == pos_) break;
    std::uint32_t chars = static_cast<std::uint32_t>(i - pos_);
    // Columns count characters: once a byte past 0x7F is seen, only bytes that start a UTF-8
    // character count, so "é" moves one column.
    if (seen & 0x80) {
      chars = 0;
      for (std::size_t k = pos_; k < i; ++k) chars += !text::is_utf8_continuation(static_cast<unsigned char>(data[k]));
    }
    // At the first fold out takes the text so far; one break then adds a space and each empty line
    // a '\n', so "a", "", " b" read "a\nb". Same-line blanks are copied only once out is built, as
    // the view already spans them.
    if (pending_fold) {
      if (!built) {
        out.assign(data + start, end - start);
        built = true;
      }
      if (pending_breaks == 0) {
        out += ' ';
      } else {
        out.append(pending_breaks, '\n');
      }
    } else if (built && ws_to > ws_from) {
      out.append(data + ws_from, ws_to - ws_from);
    }
    if (built) out.append(data + pos_, i - pos_);
    pending_fold = false;
    pending_breaks = 0;
    pos_ = i;
    col_ += chars;
    end = pos_;
    ended_with_break = false;

    if (pos_ >= n || (plain_class(data[pos_]) & kSpaceOrBreak) == 0) break;
    ws_from = pos_;
    bool saw_break = false;
    std::int64_t spaces = 0;
    while (pos_ < n) {
      char c = data[pos_];
      if (c == ' ' || c == '\t') {
        ++pos_;
        ++col_;
      } else if (c == '\n' || c == '\r') {
        // pending_breaks counts the breaks after the first, the empty lines; spaces is the next
        // line's indentation, and tabs after it count toward col_ only.
        if (saw_break) ++pending_breaks;
        saw_break = true;
        skip_break();
        // The indentation of the next line: the spaces before anything else.
        std::size_t k = pos_;
        while (k < n && data[k] == ' ') ++k;
        spaces = static_cast<std::int64_t>(k - pos_);
        col_ = static_cast<std::uint32_t>(spaces);
        pos_ = k;
      } else {
        break;
      }
    }
    ws_to = pos_;
    if (saw_break) {
      ended_with_break = true;
      pending_fold = true;
      if (eof()) break;
      // In block context a line indented less than indent ends the scalar, its breaks already
      // consumed; in flow context a continuation at or left of indent_ fails unless it starts with
      // '#' or a flow indicator.
      if (!flow && spaces < indent) break;
      if (flow && indent_ >= 0 && spaces <= indent_ && at() != '#' && !flow_indicator()) {
        return fail_here(msg::kFlowIndentation);
      }
    }
  }
  t.text = built ? arena_.store(out) : std::string_view(data + start, end - start);
  // A scalar that ended on a break leaves the next token at a line start, where a simple key may
  // begin.
  if (ended_with_break)
    simple_key_allowed_ = true;
  else
    simple_key_allowed_ = false;
  push(t);
  return true;
}

}  // namespace yaml::detail
