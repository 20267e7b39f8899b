// The YAML tokenizer. It follows the shape of the classic YAML scanners
// (YAML 1.2.2, chapters 6 to 9): a queue of tokens, a stack of block
// indentation columns, and one "simple key" candidate per flow level, so that
// a KEY token (and a BLOCK-MAPPING-START) can be inserted in front of an
// implicit key once its ':' shows up.
//
// Token grammar, as produced:
//   STREAM-START (directive* DOCUMENT-START? node? DOCUMENT-END?)* STREAM-END
//   block collections: BLOCK-SEQUENCE-START / BLOCK-MAPPING-START ... BLOCK-END
//   flow collections:  '[' ... ']' and '{' ... '}' with FLOW-ENTRY between
//   entries:           BLOCK-ENTRY ('-'), KEY ('?' or implicit), VALUE (':')
//   node properties:   ANCHOR, TAG; ALIAS; SCALAR (five styles)
//
// YAML 1.2 rules that differ from older scanners and are kept here:
//   - only LF and CR are line breaks;
//   - ':' ends a plain scalar only before white space (and, in flow context,
//     before a flow indicator); after a JSON-like node in flow context it is
//     a value indicator even when something follows directly;
//   - tabs may separate tokens but never indent: a tab before a token that
//     would open a block collection is refused;
//   - lines of a flow collection (and of multi-line scalars) inside a block
//     collection must be indented more than that collection.
// Implicit keys span at most implicit_key_span_limit characters, and one line
// except inside flow mappings; comments in a row inside an open collection
// are bounded by comment_run_limit.
//
// This file holds the queue, the simple keys, white space and the dispatch
// on the first character of a token, with the indicators; directives, tags
// and anchors are scanned in scan_properties.cpp, scalars in scan_scalars.cpp.

#include "yaml/scanner.h"

#include <cstring>

#include "text/unicode.h"
#include "yaml/messages.h"
#include "yaml/scan_chars.h"

namespace yaml::detail {

Scanner::Scanner(std::string_view input, const YamlParseOptions& options, Arena& arena, ScanStorage* storage)
    : in_(input), opt_(options), arena_(arena), storage_(storage != nullptr ? *storage : own_) {
  queue_.clear();
  indents_.clear();
  simple_keys_.clear();
  brackets_.clear();
  simple_keys_.emplace_back();
  queue_.reserve(16);
}

bool Scanner::fail(std::string_view message, Pos pos) {
  if (!failed_) {
    failed_ = true;
    error_ = Error{std::string(message), pos.mark()};
  }
  return false;
}

const Token* Scanner::settle_head() {
  if (failed_) return nullptr;
  if (!head_settled() && !fetch_more_tokens()) return nullptr;
  head_ready_ = true;
  return &queue_[head_];
}

// Whether a key that may still be resolved starts at the head token: its
// KEY token would go in front of it, so the head is not settled yet.
inline bool Scanner::key_waits_at_head() const {
  for (const SimpleKey& k : simple_keys_) {
    if (k.possible && k.token_number == tokens_parsed_) return true;
  }
  return false;
}

// The answer fetch_more_tokens gives at once, without its loop: a token is
// queued, the keys were checked since the last token was scanned, and none
// waits at the head.
inline bool Scanner::head_settled() const {
  return head_ != queue_.size() && keys_checked_at_ == tokens_scanned_ && !key_waits_at_head();
}

bool Scanner::flow_indicator(std::size_t ahead) const { return !eof(ahead) && is_flow_char(at(ahead)); }

bool Scanner::document_indicator() const {
  if (col_ != 0 || pos_ + 3 > in_.size()) return false;
  const char* p = in_.data() + pos_;
  bool marker = (p[0] == '-' && p[1] == '-' && p[2] == '-') || (p[0] == '.' && p[1] == '.' && p[2] == '.');
  return marker && blankz(3);
}

void Scanner::advance_bytes(std::size_t n) {
  const char* p = in_.data() + pos_;
  std::uint32_t chars = 0;
  for (std::size_t i = 0; i < n; ++i) chars += !text::is_utf8_continuation(static_cast<unsigned char>(p[i]));
  pos_ += n;
  col_ += chars;
}

std::uint64_t Scanner::char_count(std::size_t from, std::size_t to) const {
  std::uint64_t chars = 0;
  for (std::size_t i = from; i < to; ++i) chars += !text::is_utf8_continuation(static_cast<unsigned char>(in_[i]));
  return chars;
}

// ---------------------------------------------------------------------------
// Queue and simple keys.

// An implicit key must end within implicit_key_span_limit characters and, in
// block context and in flow sequences, on the line where it starts (keys of
// flow mappings may run over lines).
// Nearly every call finds each key, if any, on the line where it started and
// still short; that answer needs no call.
inline bool Scanner::stale_simple_keys() {
  for (const SimpleKey& k : simple_keys_) {
    if (k.possible && (k.line != line_ || col_ > k.col + opt_.implicit_key_span_limit)) return expire_simple_keys();
  }
  return true;
}

bool Scanner::expire_simple_keys() {
  for (std::size_t level = 0; level < simple_keys_.size(); ++level) {
    SimpleKey& k = simple_keys_[level];
    if (!k.possible) continue;
    bool multi_line_ok = level > 0 && brackets_[level - 1] == '{';
    bool line_changed = k.line < line_;
    const std::uint64_t limit = opt_.implicit_key_span_limit;
    bool too_long;
    if (!line_changed) {
      too_long = col_ > k.col + limit;
    } else {
      // Over lines the span is counted in characters from the key's start;
      // bytes bound it from both sides, so the count is rarely needed.
      std::uint64_t bytes = pos_ - k.offset;
      too_long = bytes > limit && (bytes > 4 * limit || char_count(k.offset, pos_) > limit);
    }
    if ((line_changed && !multi_line_ok) || too_long) {
      if (k.required) return fail(msg::kSimpleKeyExpected, k.pos);
      k.possible = false;
      k.went_stale = line_changed && level > 0;
    }
  }
  return true;
}

bool Scanner::fetch_more_tokens() {
  while (true) {
    if (head_ != queue_.size()) {
      // Whether a key went stale depends only on where the cursor stands, so
      // the answer holds until another token is scanned.
      if (keys_checked_at_ != tokens_scanned_) {
        if (!stale_simple_keys()) return false;
        keys_checked_at_ = tokens_scanned_;
      }
      if (!key_waits_at_head()) return true;
    }
    // Nothing follows the stream end: a key still possible at an open flow
    // level can never be resolved now, and fetching again would only repeat
    // the stream end without end.
    if (stream_end_produced_) {
      if (head_ == queue_.size()) push(Token{Tok::stream_end, ScalarStyle::plain, here(), {}, {}, 0, 0});
      return true;
    }
    if (!fetch_next_token()) return false;
  }
}

bool Scanner::save_simple_key() {
  bool required = brackets_.empty() && indent_ == static_cast<std::int64_t>(col_);
  if (simple_key_allowed_) {
    if (!remove_simple_key()) return false;
    SimpleKey& k = simple_keys_.back();
    k.possible = true;
    k.required = required;
    k.after_tab = token_after_tab_;
    k.went_stale = false;
    k.token_number = tokens_parsed_ + (queue_.size() - head_);
    k.pos = here();
    k.col = col_;
    k.line = line_;
    k.offset = pos_;
  }
  return true;
}

bool Scanner::remove_simple_key() {
  SimpleKey& k = simple_keys_.back();
  if (k.possible && k.required) return fail(msg::kSimpleKeyExpected, k.pos);
  k.possible = false;
  k.went_stale = false;
  return true;
}

void Scanner::insert_at(std::size_t token_number, Token t) {
  queue_.insert(queue_.begin() + static_cast<std::ptrdiff_t>(head_ + (token_number - tokens_parsed_)), t);
}

void Scanner::push_indent(std::int64_t column, std::int64_t number, Tok kind, Pos pos) {
  indents_.push_back(indent_);
  indent_ = column;
  Token t{kind, ScalarStyle::plain, pos, {}, {}, 0, 0};
  if (number < 0) {
    push(t);
  } else {
    insert_at(static_cast<std::size_t>(number), t);
  }
}

void Scanner::pop_indents(std::int64_t column) {
  while (indent_ > column) {
    push(Token{Tok::block_end, ScalarStyle::plain, here(), {}, {}, 0, 0});
    indent_ = indents_.back();
    indents_.pop_back();
  }
}

// ---------------------------------------------------------------------------
// White space, comments, line prefixes.

bool Scanner::check_comment_run(Pos pos) {
  ++comment_run_;
  if (comment_run_ > opt_.comment_run_limit && (!brackets_.empty() || indent_ >= 0)) {
    return fail(msg::kCommentRun, pos);
  }
  return true;
}

// Moves to the line break (or the end) of the current line. The column is
// only kept up to date at the end of the input: otherwise a line break
// follows and resets it.
void Scanner::skip_to_line_end() {
  const char* data = in_.data();
  const std::size_t n = in_.size();
  const void* nl = std::memchr(data + pos_, '\n', n - pos_);
  std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) : n;
  if (const void* cr = std::memchr(data + pos_, '\r', end - pos_)) {
    end = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
  }
  if (end == n) {
    advance_bytes(end - pos_);
  } else {
    pos_ = end;
  }
}

// Consumes a comment up to the end of its line, counting its bytes.
bool Scanner::scan_comment() {
  Pos start = here();
  std::size_t from = pos_;
  skip_to_line_end();
  std::size_t n = pos_ - from;
  comment_bytes_ += n;
  if (comment_bytes_ > opt_.comment_byte_limit) {
    return fail(msg::budget_breached(msg::kCommentBytes, opt_.comment_byte_limit, comment_bytes_), start);
  }
  return true;
}

bool Scanner::skip_to_next_token() {
  while (true) {
    if (at() == '\xEF' && at(1) == '\xBB' && at(2) == '\xBF') {
      // A byte order mark may open the stream or a document, never sit inside one.
      bool before_marker = col_ == 0 && pos_ + 6 <= in_.size() && in_.compare(pos_ + 3, 3, "---") == 0;
      if (col_ != 0 || (in_document_ && !before_marker)) return fail_here(msg::kBomInDocument);
      pos_ += 3;
    }
    while (at() == ' ' || at() == '\t') {
      ++pos_;
      ++col_;
    }
    if (at() == '#') {
      if (pos_ > 0) {
        char prev = in_[pos_ - 1];
        bool after_bom = pos_ == 3 && in_.compare(0, 3, "\xEF\xBB\xBF") == 0;
        if (prev != ' ' && prev != '\t' && prev != '\n' && prev != '\r' && !after_bom) {
          return fail_here(msg::kCommentNeedsSpace);
        }
      }
      Pos start = here();
      if (!scan_comment() || !check_comment_run(start)) return false;
    }
    if (brk()) {
      skip_break();
      if (brackets_.empty()) simple_key_allowed_ = true;
      continue;
    }
    return true;
  }
}

// Looks at the white space in front of the token about to be scanned: tabs
// may not serve as block indentation, and a line inside a flow collection
// must be indented more than the block collection holding it.
inline bool Scanner::check_line_prefix(bool& after_tab) {
  after_tab = false;
  if (eof()) return true;
  if (pos_ > 0) {
    // A token that directly follows another on its line has no prefix.
    char prev = in_[pos_ - 1];
    if (prev != ' ' && prev != '\t' && prev != '\n' && prev != '\r') {
      if (pos_ != 3 || in_.compare(0, 3, "\xEF\xBB\xBF") != 0 || brackets_.empty()) return true;
    }
  }
  return check_line_prefix_run(after_tab);
}

inline bool Scanner::check_line_prefix_run(bool& after_tab) {
  std::size_t i = pos_;
  while (i > 0 && in_[i - 1] == ' ') --i;
  const bool tab = i > 0 && in_[i - 1] == '\t';
  // Without a tab, only a flow collection has anything to check.
  if (!tab && brackets_.empty()) return true;
  return check_line_prefix_rest(i, tab, after_tab);
}

bool Scanner::check_line_prefix_rest(std::size_t i, bool tab, bool& after_tab) {
  while (i > 0 && (in_[i - 1] == ' ' || in_[i - 1] == '\t')) --i;
  bool first = i == 0 || in_[i - 1] == '\n' || in_[i - 1] == '\r' || (i == 3 && in_.compare(0, 3, "\xEF\xBB\xBF") == 0);
  if (first) {
    std::int64_t spaces = 0;
    while (i + spaces < pos_ && in_[i + spaces] == ' ') ++spaces;
    if (!brackets_.empty()) {
      if (indent_ >= 0 && spaces <= indent_) return fail_here(msg::kFlowIndentation);
    } else if (tab) {
      if (spaces < indent_ + 1) return fail_here(msg::kTabIndentation);
      after_tab = true;
    }
  } else if (tab && brackets_.empty()) {
    after_tab = true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Dispatch.

bool Scanner::fetch_next_token() {
  ++tokens_scanned_;
  if (!stream_start_produced_) return fetch_stream_start();
  if (!scan_to_next_token()) return false;
  if (!stale_simple_keys()) return false;
  unroll_indent(col_);
  bool after_tab = false;
  if (!check_line_prefix(after_tab)) return false;
  token_after_tab_ = after_tab;
  if (eof()) return fetch_stream_end();
  comment_run_ = 0;
  bool adjacent = adjacent_value_;
  adjacent_value_ = false;

  char c = at();
  if (col_ == 0) {
    if (c == '%') return fetch_directive();
    if (document_indicator()) return fetch_document_indicator(c == '-' ? Tok::document_start : Tok::document_end);
  }
  bool flow = !brackets_.empty();
  switch (c) {
    case '[': return fetch_flow_start(Tok::flow_sequence_start, '[');
    case '{': return fetch_flow_start(Tok::flow_mapping_start, '{');
    case ']': return fetch_flow_end(Tok::flow_sequence_end, ']');
    case '}': return fetch_flow_end(Tok::flow_mapping_end, '}');
    case ',': return fetch_flow_entry();
    case '-':
      if (blankz(1)) return fetch_block_entry(after_tab);
      if (flow && flow_indicator(1)) return fail_here(msg::kPlainDashFlow);
      in_document_ = true;
      return fetch_plain();
    case '?':
      if (blankz(1) || (flow && flow_indicator(1))) return fetch_key(after_tab);
      in_document_ = true;
      return fetch_plain();
    case ':':
      if (blankz(1) || (flow && (adjacent || flow_indicator(1)))) {
        if (!fetch_value(after_tab)) return false;
        if (flow && !adjacent && (at() == '[' || at() == '{')) return fail_here(msg::kColonBeforeFlowStart);
        return true;
      }
      if (!flow && adjacent && simple_keys_.back().possible) return fail_here(msg::kColonNeedsSpace);
      in_document_ = true;
      return fetch_plain();
    case '*': return fetch_anchor(Tok::alias);
    case '&': return fetch_anchor(Tok::anchor);
    case '!': return fetch_tag();
    case '|':
    case '>':
      if (!flow) return fetch_block_scalar(c == '|');
      break;
    case '\'': return fetch_quoted(true);
    case '"': return fetch_quoted(false);
    case '#':
    case '%':
    case '@':
    case '`': break;
    default:
      if (c == '\xEF' && at(1) == '\xBB' && at(2) == '\xBF') return fail_here(msg::kBomInDocument);
      in_document_ = true;
      return fetch_plain();
  }
  std::string m = "unexpected character: `";
  m.append(in_.substr(pos_, char_len()));
  m += '\'';
  return fail_here(m);
}

// ---------------------------------------------------------------------------
// Stream start and end, flow and block indicators.

bool Scanner::fetch_stream_start() {
  stream_start_produced_ = true;
  simple_key_allowed_ = true;
  push(Token{Tok::stream_start, ScalarStyle::plain, here(), {}, {}, 0, 0});
  return true;
}

bool Scanner::fetch_stream_end() {
  unroll_indent(-1);
  if (!remove_simple_key()) return false;
  simple_key_allowed_ = false;
  stream_end_produced_ = true;
  push(Token{Tok::stream_end, ScalarStyle::plain, here(), {}, {}, 0, 0});
  return true;
}

bool Scanner::fetch_flow_start(Tok kind, char bracket) {
  in_document_ = true;
  if (!save_simple_key()) return false;
  if (brackets_.size() + 1 >= opt_.parser_nesting_limit) return fail_here(msg::kRecursionLimit);
  brackets_.push_back(bracket);
  simple_keys_.emplace_back();
  simple_key_allowed_ = true;
  Token t{kind, ScalarStyle::plain, here(), {}, {}, 0, 0};
  advance();
  push(t);
  return true;
}

bool Scanner::fetch_flow_end(Tok kind, char bracket) {
  if (brackets_.empty()) return fail_here(msg::kMisplacedBracket);
  char open = brackets_.back();
  char expected = open == '[' ? ']' : '}';
  if (bracket != expected) {
    std::string m = "mismatched bracket '";
    m += open;
    m += "' closed by '";
    m += bracket;
    m += '\'';
    return fail_here(m);
  }
  if (!remove_simple_key()) return false;
  simple_keys_.pop_back();
  brackets_.pop_back();
  simple_key_allowed_ = false;
  Token t{kind, ScalarStyle::plain, here(), {}, {}, 0, 0};
  advance();
  push(t);
  adjacent_value_ = true;
  return true;
}

bool Scanner::fetch_flow_entry() {
  if (brackets_.empty()) return fail_here("unexpected character: `,'");
  if (!remove_simple_key()) return false;
  simple_key_allowed_ = true;
  Token t{Tok::flow_entry, ScalarStyle::plain, here(), {}, {}, 0, 0};
  advance();
  push(t);
  return true;
}

bool Scanner::fetch_block_entry(bool after_tab) {
  in_document_ = true;
  if (!brackets_.empty()) return fail_here(msg::kDashOnlyInBlock);
  if (!simple_key_allowed_) return fail_here(msg::kBlockEntryNotAllowed);
  if (after_tab) return fail_here(msg::kTabsBlockIndentation);
  roll_indent(col_, -1, Tok::block_sequence_start, here());
  if (!remove_simple_key()) return false;
  simple_key_allowed_ = true;
  Token t{Tok::block_entry, ScalarStyle::plain, here(), {}, {}, 0, 0};
  advance();
  push(t);
  return true;
}

bool Scanner::fetch_key(bool after_tab) {
  in_document_ = true;
  bool flow = !brackets_.empty();
  if (!flow) {
    if (!simple_key_allowed_) return fail_here(msg::kKeyNotAllowed);
    if (after_tab) return fail_here(msg::kTabsBlockIndentation);
    roll_indent(col_, -1, Tok::block_mapping_start, here());
  }
  if (!remove_simple_key()) return false;
  simple_key_allowed_ = !flow;
  Token t{Tok::key, ScalarStyle::plain, here(), {}, {}, 0, 0};
  advance();
  push(t);
  return true;
}

bool Scanner::fetch_value(bool after_tab) {
  in_document_ = true;
  bool flow = !brackets_.empty();
  SimpleKey& k = simple_keys_.back();
  if (k.possible) {
    if (!flow && indent_ < static_cast<std::int64_t>(k.col) && k.after_tab) {
      return fail(msg::kTabsBlockIndentation, k.pos);
    }
    insert_at(k.token_number, Token{Tok::key, ScalarStyle::plain, k.pos, {}, {}, 0, 0});
    roll_indent(k.col, static_cast<std::int64_t>(k.token_number), Tok::block_mapping_start, k.pos);
    k.possible = false;
    simple_key_allowed_ = false;
  } else {
    if (flow && k.went_stale) return fail_here(msg::kSimpleKeyNoLongerValid);
    if (!flow) {
      if (!simple_key_allowed_) return fail_here(msg::kValueNotAllowed);
      if (after_tab) return fail_here(msg::kTabsBlockIndentation);
      roll_indent(col_, -1, Tok::block_mapping_start, here());
    }
    simple_key_allowed_ = !flow;
  }
  Token t{Tok::value, ScalarStyle::plain, here(), {}, {}, 0, 0};
  advance();
  push(t);
  return true;
}

}  // namespace yaml::detail
