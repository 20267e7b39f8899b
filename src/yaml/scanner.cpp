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
// Implicit keys span one line and at most implicit_key_span_limit characters;
// comments in a row inside an open collection are bounded by
// comment_run_limit.

#include "yaml/scanner.h"

#include <cstring>

#include "yaml/messages.h"

namespace yaml::detail {

namespace {

bool is_word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// ns-uri-char without '%' (escapes are handled by the caller).
bool is_uri_char(char c) {
  if (is_word_char(c)) return true;
  switch (c) {
    case '#': case ';': case '/': case '?': case ':': case '@': case '&': case '=': case '+': case '$':
    case ',': case '.': case '!': case '~': case '*': case '\'': case '(': case ')': case '[': case ']':
      return true;
    default:
      return false;
  }
}

bool is_flow_char(char c) { return c == ',' || c == '[' || c == ']' || c == '{' || c == '}'; }

void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

Scanner::Scanner(std::string_view input, const YamlParseOptions& options, Arena& arena)
    : in_(input), opt_(options), arena_(arena) {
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

const Token* Scanner::peek() {
  if (failed_) return nullptr;
  if (!fetch_more_tokens()) return nullptr;
  return &queue_[head_];
}

void Scanner::skip() {
  if (head_ < queue_.size()) {
    ++head_;
    ++tokens_parsed_;
    if (head_ == queue_.size()) {
      queue_.clear();
      head_ = 0;
    }
  }
}

bool Scanner::flow_indicator(std::size_t ahead) const { return !eof(ahead) && is_flow_char(at(ahead)); }

bool Scanner::document_indicator() const {
  if (col_ != 0 || pos_ + 3 > in_.size()) return false;
  const char* p = in_.data() + pos_;
  bool marker = (p[0] == '-' && p[1] == '-' && p[2] == '-') || (p[0] == '.' && p[1] == '.' && p[2] == '.');
  return marker && blankz(3);
}

std::size_t Scanner::char_len() const {
  auto c = static_cast<unsigned char>(in_[pos_]);
  if (c < 0x80) return 1;
  if (c < 0xE0) return 2;
  if (c < 0xF0) return 3;
  return 4;
}

void Scanner::advance() {
  pos_ += char_len();
  ++col_;
}

void Scanner::advance_bytes(std::size_t n) {
  const char* p = in_.data() + pos_;
  std::uint32_t chars = 0;
  for (std::size_t i = 0; i < n; ++i) chars += (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80;
  pos_ += n;
  col_ += chars;
}

std::uint64_t Scanner::char_count(std::size_t from, std::size_t to) const {
  std::uint64_t chars = 0;
  for (std::size_t i = from; i < to; ++i) chars += (static_cast<unsigned char>(in_[i]) & 0xC0) != 0x80;
  return chars;
}

void Scanner::skip_break() {
  if (at() == '\r' && at(1) == '\n') {
    pos_ += 2;
  } else {
    pos_ += 1;
  }
  ++line_;
  col_ = 0;
}

// ---------------------------------------------------------------------------
// Queue and simple keys.

bool Scanner::fetch_more_tokens() {
  while (true) {
    bool need = head_ == queue_.size();
    if (!need) {
      if (!stale_simple_keys()) return false;
      for (const SimpleKey& k : simple_keys_) {
        if (k.possible && k.token_number == tokens_parsed_) {
          need = true;
          break;
        }
      }
    }
    if (!need) return true;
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

// An implicit key must end within implicit_key_span_limit characters and, in
// block context and in flow sequences, on the line where it starts (keys of
// flow mappings may run over lines).
bool Scanner::stale_simple_keys() {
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

bool Scanner::save_simple_key() {
  bool required = brackets_.empty() && indent_ == static_cast<std::int64_t>(col_);
  if (simple_key_allowed_) {
    SimpleKey k;
    k.possible = true;
    k.required = required;
    k.after_tab = token_after_tab_;
    k.went_stale = false;
    k.token_number = tokens_parsed_ + (queue_.size() - head_);
    k.pos = here();
    k.col = col_;
    k.line = line_;
    k.offset = pos_;
    if (!remove_simple_key()) return false;
    simple_keys_.back() = k;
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

void Scanner::roll_indent(std::int64_t column, std::int64_t number, Tok kind, Pos pos) {
  if (!brackets_.empty()) return;
  if (indent_ < column) {
    indents_.push_back(indent_);
    indent_ = column;
    Token t{kind, ScalarStyle::plain, pos, {}, {}, 0, 0};
    if (number < 0) {
      push(t);
    } else {
      insert_at(static_cast<std::size_t>(number), t);
    }
  }
}

void Scanner::unroll_indent(std::int64_t column) {
  if (!brackets_.empty()) return;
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
    return fail(budget_breached("comment_byte_limit", opt_.comment_byte_limit, comment_bytes_, "comment bytes"),
                start);
  }
  return true;
}

bool Scanner::scan_to_next_token() {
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
bool Scanner::check_line_prefix(bool& after_tab) {
  after_tab = false;
  if (eof()) return true;
  std::size_t i = pos_;
  while (i > 0 && (in_[i - 1] == ' ' || in_[i - 1] == '\t')) --i;
  bool first = i == 0 || in_[i - 1] == '\n' || in_[i - 1] == '\r' || (i == 3 && in_.compare(0, 3, "\xEF\xBB\xBF") == 0);
  bool tab = std::memchr(in_.data() + i, '\t', pos_ - i) != nullptr;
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
    case '#': case '%': case '@': case '`':
      break;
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
// Stream, directives, document markers.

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

bool Scanner::scan_directive_tail() {
  while (blank()) advance();
  if (at() == '#' && !scan_comment()) return false;
  if (!eof() && !brk()) return fail_here(msg::kDirectiveEnd);
  return true;
}

bool Scanner::fetch_directive() {
  unroll_indent(-1);
  if (!remove_simple_key()) return false;
  simple_key_allowed_ = false;
  Token t{Tok::reserved_directive, ScalarStyle::plain, here(), {}, {}, 0, 0};
  advance();
  std::size_t name_start = pos_;
  while (is_word_char(at())) advance();
  std::string_view name = in_.substr(name_start, pos_ - name_start);
  if (name.empty()) return fail_here(msg::kDirectiveName);
  if (!blankz()) return fail_here(msg::kDirectiveNameChar);
  t.a = name;
  if (name == "YAML") {
    while (blank()) advance();
    int parts[2] = {0, 0};
    for (int part = 0; part < 2; ++part) {
      std::size_t digits = 0;
      int value = 0;
      while (at() >= '0' && at() <= '9') {
        if (++digits > 9) return fail_here(msg::kYamlDirectiveLong);
        value = value * 10 + (at() - '0');
        advance();
      }
      if (digits == 0) return fail_here(part == 0 ? msg::kYamlDirectiveVersion : msg::kYamlDirectiveDigit);
      parts[part] = value;
      if (part == 0) {
        if (at() != '.') return fail_here(msg::kYamlDirectiveDigit);
        advance();
      }
    }
    if (!blankz()) return fail_here(msg::kYamlDirectiveDigit);
    t.kind = Tok::version_directive;
    t.major = parts[0];
    t.minor = parts[1];
  } else if (name == "TAG") {
    while (blank()) advance();
    if (at() != '!') return fail_here(msg::kTagDirectiveBang);
    std::size_t handle_start = pos_;
    advance();
    if (at() == '!') {
      advance();
    } else {
      while (is_word_char(at())) advance();
      if (pos_ - handle_start > 1) {
        if (at() != '!') return fail_here(msg::kTagBang);
        advance();
      }
    }
    t.a = in_.substr(handle_start, pos_ - handle_start);
    if (!blank()) return fail_here(msg::kExpectedWhitespace);
    while (blank()) advance();
    if (at() != '!' && !(is_uri_char(at()) && !is_flow_char(at())) && at() != '%') {
      return fail_here(blankz() ? msg::kTagUri : msg::kInvalidGlobalTagChar);
    }
    std::string prefix;
    if (!scan_tag_uri(true, true, prefix)) return false;
    if (prefix.empty()) return fail_here(msg::kTagUri);
    if (!blankz()) return fail_here(msg::kTagDirectiveSpace);
    t.kind = Tok::tag_directive;
    t.b = arena_.store(prefix);
  } else {
    // Reserved directive: its parameters are kept from nothing.
    while (!eof() && !brk()) {
      if (at() == '#' && (in_[pos_ - 1] == ' ' || in_[pos_ - 1] == '\t')) break;
      advance();
    }
  }
  if (!scan_directive_tail()) return false;
  push(t);
  return true;
}

bool Scanner::fetch_document_indicator(Tok kind) {
  if (!brackets_.empty()) {
    std::string m = "unclosed bracket '";
    m += brackets_.back();
    m += '\'';
    return fail_here(m);
  }
  unroll_indent(-1);
  if (!remove_simple_key()) return false;
  simple_key_allowed_ = false;
  Token t{kind, ScalarStyle::plain, here(), {}, {}, 0, 0};
  pos_ += 3;
  col_ += 3;
  push(t);
  if (kind == Tok::document_end) {
    in_document_ = false;
    while (blank()) advance();
    if (!blankz() && at() != '#') return fail_here(msg::kContentAfterDocumentEnd);
  } else {
    in_document_ = true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Flow and block indicators.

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

// ---------------------------------------------------------------------------
// Anchors, aliases, tags.

bool Scanner::fetch_anchor(Tok kind) {
  in_document_ = true;
  if (!save_simple_key()) return false;
  simple_key_allowed_ = false;
  Token t{kind, ScalarStyle::plain, here(), {}, {}, 0, 0};
  advance();
  std::size_t start = pos_;
  while (!blankz() && !flow_indicator()) advance();
  if (pos_ == start) return fail_here(msg::kAnchorName);
  t.a = in_.substr(start, pos_ - start);
  push(t);
  return true;
}

// Reads URI characters (with %-escapes, which are decoded) into out. Tag
// suffixes stop at '!' and flow indicators; verbatim tags and directive
// prefixes take every URI character.
bool Scanner::scan_tag_uri(bool verbatim, bool directive, std::string& out) {
  while (true) {
    char c = at();
    if (c == '%') {
      // One UTF-8 character written as %-escaped bytes.
      Pos start = here();
      auto read_byte = [&](int& byte) {
        if (at() != '%' || !is_hex(at(1)) || !is_hex(at(2))) return false;
        byte = hex_value(at(1)) * 16 + hex_value(at(2));
        pos_ += 3;
        col_ += 3;
        return true;
      };
      int lead = 0;
      if (!read_byte(lead)) return fail(msg::kTagInvalidEscape, start);
      int len = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
      if (len == 0) return fail(msg::kTagLeadingByte, start);
      std::uint32_t cp = len == 1 ? lead : len == 2 ? (lead & 0x1F) : len == 3 ? (lead & 0x0F) : (lead & 0x07);
      for (int k = 1; k < len; ++k) {
        int trail = 0;
        if (!read_byte(trail)) return fail(msg::kTagInvalidEscape, here());
        if ((trail & 0xC0) != 0x80) return fail(msg::kTagTrailingByte, start);
        cp = (cp << 6) | (trail & 0x3F);
      }
      bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
      if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail(msg::kTagInvalidCodepoint, start);
      append_utf8(out, cp);
      continue;
    }
    if (eof() || !is_uri_char(c)) break;
    if (!verbatim && !directive && (c == '!' || is_flow_char(c))) break;
    if (directive && is_flow_char(c) && out.empty()) break;
    out += c;
    ++pos_;
    ++col_;
  }
  return true;
}

bool Scanner::fetch_tag() {
  in_document_ = true;
  if (!save_simple_key()) return false;
  simple_key_allowed_ = false;
  Token t{Tok::tag, ScalarStyle::plain, here(), {}, {}, 0, 0};
  std::string& suffix = scratch_;
  suffix.clear();
  if (at(1) == '<') {
    pos_ += 2;
    col_ += 2;
    if (!scan_tag_uri(true, false, suffix)) return false;
    if (at() != '>') return fail_here(msg::kVerbatimTagEnd);
    if (suffix.empty()) return fail_here(msg::kTagUri);
    advance();
    t.a = std::string_view();
  } else {
    std::size_t start = pos_;
    advance();
    while (is_word_char(at())) advance();
    if (at() == '!' && pos_ - start >= 1) {
      advance();
      t.a = in_.substr(start, pos_ - start);
    } else {
      // "!suffix": the handle is the single '!', the word read belongs to the suffix.
      pos_ = start + 1;
      col_ = t.pos.column;  // 0-based column just past the '!'
      t.a = in_.substr(start, 1);
    }
    if (!scan_tag_uri(false, false, suffix)) return false;
    if (suffix.empty() && t.a != "!") return fail_here(msg::kTagUri);
  }
  bool flow = !brackets_.empty();
  if (!blankz() && !(flow && flow_indicator())) return fail_here(msg::kTagEnd);
  t.b = arena_.store(suffix);
  push(t);
  return true;
}

// ---------------------------------------------------------------------------
// Scalars.

// Consumes the indentation and empty lines in front of a block scalar line.
// With the indentation still unknown (indent < 0) it is taken from the first
// line that has content.
bool Scanner::scan_block_breaks(std::int64_t& indent, std::string& breaks, std::int64_t& max_blank) {
  while (true) {
    while ((indent < 0 || static_cast<std::int64_t>(col_) < indent) && at() == ' ') {
      ++pos_;
      ++col_;
    }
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
    } else if (c >= '0' && c <= '9' && increment == 0) {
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
  if (increment) indent = indent_ + increment < 0 ? 0 : indent_ + increment;
  std::string& out = scratch_;
  out.clear();
  std::string& trailing = scratch2_;
  trailing.clear();
  std::string_view leading_break;
  bool leading_blank = false;

  std::int64_t max_blank = 0;
  bool auto_indent = indent < 0;
  if (!scan_block_breaks(indent, trailing, max_blank)) return false;
  if (auto_indent) {
    std::int64_t content_col = col_;
    bool has_content = !eof() && !(col_ == 0 && document_indicator());
    indent = has_content ? content_col : max_blank;
    if (has_content && max_blank > content_col && content_col > indent_) return fail_here(msg::kBlockScalarIndent);
    if (indent < max_blank) indent = max_blank;
    if (indent < indent_ + 1) indent = indent_ + 1;
    if (indent < 0) indent = 0;
  }

  while (static_cast<std::int64_t>(col_) == indent && !eof()) {
    if (col_ == 0 && document_indicator()) break;
    bool trailing_blank = blank();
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
  if (chomp != -1) out += leading_break;
  if (chomp == 1) out += trailing;
  t.a = arena_.store(out);
  push(t);
  return true;
}

bool Scanner::scan_escape(std::string& out) {
  Pos start = here();
  char c = at(1);
  int hex_digits = 0;
  switch (c) {
    case '0': out += '\0'; break;
    case 'a': out += '\x07'; break;
    case 'b': out += '\x08'; break;
    case 't': case '\t': out += '\t'; break;
    case 'n': out += '\n'; break;
    case 'v': out += '\x0B'; break;
    case 'f': out += '\x0C'; break;
    case 'r': out += '\r'; break;
    case 'e': out += '\x1B'; break;
    case ' ': out += ' '; break;
    case '"': out += '"'; break;
    case '/': out += '/'; break;
    case '\\': out += '\\'; break;
    case 'N': append_utf8(out, 0x85); break;
    case '_': append_utf8(out, 0xA0); break;
    case 'L': append_utf8(out, 0x2028); break;
    case 'P': append_utf8(out, 0x2029); break;
    case 'x': hex_digits = 2; break;
    case 'u': hex_digits = 4; break;
    case 'U': hex_digits = 8; break;
    default:
      return fail(msg::kEscapeUnknown, start);
  }
  pos_ += 2;
  col_ += 2;
  if (hex_digits == 0) return true;
  auto read_hex = [&](int digits, std::uint32_t& value) {
    value = 0;
    for (int k = 0; k < digits; ++k) {
      if (!is_hex(at(k))) return false;
      value = value * 16 + static_cast<std::uint32_t>(hex_value(at(k)));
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
  append_utf8(out, cp);
  return true;
}

bool Scanner::fetch_quoted(bool single) {
  in_document_ = true;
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
    if (i < n && in_[i] == quote && !(single && i + 1 < n && in_[i + 1] == '\'')) {
      std::size_t from = pos_;
      advance_bytes(i - from);
      t.a = in_.substr(from, i - from);
      advance();
      push(t);
      adjacent_value_ = true;
      goto trailing;
    }
  }
  {
    std::string& out = scratch_;
    out.clear();
    std::string& whitespaces = scratch2_;
    std::string& trailing_breaks = scratch3_;
    while (true) {
      if (col_ == 0 && document_indicator()) return fail_here(msg::kQuotedDocumentIndicator);
      if (eof()) return fail(msg::kUnclosedQuote, t.pos);
      bool leading_blanks = false;
      while (!blankz()) {
        char c = at();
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
          if (!eof(k) && !brk(k) && indent_ >= 0 && spaces <= indent_) {
            pos_ += spaces;
            col_ += static_cast<std::uint32_t>(spaces);
            return fail_here(msg::kQuotedIndentation);
          }
        }
      }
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
    t.a = arena_.store(out);
    push(t);
    adjacent_value_ = true;
  }
trailing:
  // What may follow a quoted scalar on its line.
  {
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
  const std::int64_t indent = indent_ + 1;
  const std::size_t start = pos_;
  std::size_t end = pos_;
  bool built = false;
  bool pending_fold = false;
  std::size_t pending_breaks = 0;  // empty lines inside the fold
  std::size_t ws_from = 0, ws_to = 0;
  bool ended_with_break = false;
  std::string& out = scratch_;
  const char* data = in_.data();
  const std::size_t n = in_.size();

  while (true) {
    if (col_ == 0 && document_indicator()) break;
    if (at() == '#') {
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
    std::uint32_t chars = 0;
    while (i < n) {
      unsigned char c = static_cast<unsigned char>(data[i]);
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') break;
      if (c == ':') {
        if (i + 1 >= n) break;
        char d = data[i + 1];
        if (d == ' ' || d == '\t' || d == '\n' || d == '\r') break;
        if (flow && is_flow_char(d)) break;
      } else if (flow && is_flow_char(static_cast<char>(c))) {
        break;
      }
      chars += (c & 0xC0) != 0x80;
      ++i;
    }
    if (i == pos_) break;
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

    if (!(blank() || brk())) break;
    ws_from = pos_;
    bool saw_break = false;
    std::int64_t spaces = 0;
    while (blank() || brk()) {
      if (blank()) {
        if (at() == ' ' && saw_break && spaces == static_cast<std::int64_t>(col_)) ++spaces;
        ++pos_;
        ++col_;
      } else {
        if (saw_break) ++pending_breaks;
        saw_break = true;
        skip_break();
        spaces = 0;
      }
    }
    ws_to = pos_;
    if (saw_break) {
      ended_with_break = true;
      pending_fold = true;
      if (eof()) break;
      if (!flow && spaces < indent) break;
      if (flow && indent_ >= 0 && spaces <= indent_ && at() != '#' && !flow_indicator()) {
        return fail_here(msg::kFlowIndentation);
      }
    }
  }
  t.a = built ? arena_.store(out) : in_.substr(start, end - start);
  if (ended_with_break) simple_key_allowed_ = true;
  else simple_key_allowed_ = false;
  push(t);
  return true;
}

}  // namespace yaml::detail
