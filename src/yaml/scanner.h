#pragma once
// The YAML tokenizer: bytes in, tokens out, one at a time on demand. Private
// to the reader; the parser (parser.cpp) is its only user.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "yaml/arena.h"
#include "yaml/basics.h"
#include "yaml/input.h"
#include "yaml/options.h"

namespace yaml::detail {

// What a token carries besides its kind and position: text and uri are
// views of the input or of the arena.
enum class Tok : std::uint8_t {
  stream_start,
  stream_end,
  version_directive,   // text: the name ("YAML"); major, minor
  tag_directive,       // text: the handle, uri: the prefix
  reserved_directive,  // text: the name
  document_start,
  document_end,
  block_sequence_start,
  block_mapping_start,
  block_end,
  flow_sequence_start,
  flow_sequence_end,
  flow_mapping_start,
  flow_mapping_end,
  block_entry,
  flow_entry,
  key,
  value,
  alias,   // text: the name
  anchor,  // text: the name
  tag,     // text: the handle ("" for a verbatim tag), uri: the suffix or the verbatim tag (percent escapes decoded)
  scalar,  // text: the value, style
};

struct Token {
  Tok kind = Tok::stream_start;
  ScalarStyle style = ScalarStyle::plain;
  Pos pos;
  std::string_view text;
  std::string_view uri;
  int major = 0;
  int minor = 0;
};

// A place where a simple key may start.
struct ScanSimpleKey {
  bool possible = false;
  bool required = false;
  bool after_tab = false;
  bool went_stale = false;  // dropped because a flow sequence entry ran over a line
  std::size_t token_number = 0;
  Pos pos;
  std::uint32_t col = 0;  // 0-based column
  std::uint32_t line = 0;
  std::size_t offset = 0;  // byte offset
};

// The scanner's working storage: the token queue, the indentation and
// simple-key stacks, the open brackets and the texts of tokens being built.
// A caller that reads many texts in turn keeps one (ParseScratch); the
// scanner clears it for each text and keeps its capacity.
struct ScanStorage {
  std::vector<Token> queue;
  std::vector<std::int64_t> indents;
  std::vector<ScanSimpleKey> simple_keys;
  std::vector<char> brackets;
  std::string token_text;   // a scalar that folding or escapes change, or a tag's suffix
  std::string held_blanks;  // blanks inside a quoted scalar, kept until a break or text shows how they fold
  std::string held_breaks;  // line breaks inside a quoted or block scalar, kept until the next text
};

class Scanner {
 public:
  // With storage, the scanner works in it (and clears it first); without,
  // in storage of its own.
  Scanner(std::string_view input, const YamlParseOptions& options, Arena& arena, ScanStorage* storage = nullptr);
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // The next token, scanned on demand; nullptr after a failure (see error()).
  // The parser asks for the same token several times before it consumes it;
  // once the head token is settled it stays so until skip().
  const Token* peek() { return head_ready_ ? &queue_[head_] : settle_head(); }
  // Consumes the token that peek() returned.
  void skip() {
    head_ready_ = false;
    if (head_ < queue_.size()) {
      ++head_;
      ++tokens_parsed_;
      if (head_ == queue_.size()) {
        queue_.clear();
        head_ = 0;
      }
    }
  }
  const Error& error() const { return error_; }
  // The position just past the last consumed token: where the reader stands.
  Pos here() const { return Pos{line_, col_ + 1}; }

 private:
  using SimpleKey = ScanSimpleKey;

  const Token* settle_head();
  bool fail(std::string_view message, Pos pos);
  bool fail_here(std::string_view message) { return fail(message, here()); }

  // Cursor.
  bool eof(std::size_t ahead = 0) const { return pos_ + ahead >= in_.size(); }
  char at(std::size_t ahead = 0) const { return pos_ + ahead < in_.size() ? in_[pos_ + ahead] : '\0'; }
  bool blank(std::size_t ahead = 0) const {
    char c = at(ahead);
    return c == ' ' || c == '\t';
  }
  bool brk(std::size_t ahead = 0) const {
    char c = at(ahead);
    return c == '\n' || c == '\r';
  }
  bool blankz(std::size_t ahead = 0) const { return eof(ahead) || blank(ahead) || brk(ahead); }
  bool flow_indicator(std::size_t ahead = 0) const;
  bool document_indicator() const;
  // One character (not a line break).
  void advance() {
    pos_ += char_len();
    ++col_;
  }
  void advance_bytes(std::size_t n);  // n bytes of non-break characters
  // One line break (CRLF counts as one).
  void skip_break() {
    pos_ += at() == '\r' && at(1) == '\n' ? 2 : 1;
    ++line_;
    col_ = 0;
  }
  void skip_to_line_end();
  std::uint64_t char_count(std::size_t from, std::size_t to) const;
  // The bytes of the UTF-8 character at the cursor.
  std::size_t char_len() const {
    auto c = static_cast<unsigned char>(in_[pos_]);
    if (c < 0x80) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    return 4;
  }

  // Token machinery.
  bool key_waits_at_head() const;
  bool head_settled() const;
  bool fetch_more_tokens();
  bool fetch_next_token();
  bool stale_simple_keys();
  bool expire_simple_keys();
  bool save_simple_key();
  bool remove_simple_key();
  void push(Token t) { queue_.push_back(t); }
  void insert_at(std::size_t token_number, Token t);
  // Block indentation: a column deeper than the current one opens a block
  // collection (its start token pushed, or inserted at token `number`), and
  // a shallower one closes those it leaves. Flow context changes neither.
  void roll_indent(std::int64_t column, std::int64_t number, Tok kind, Pos pos) {
    if (brackets_.empty() && indent_ < column) push_indent(column, number, kind, pos);
  }
  void push_indent(std::int64_t column, std::int64_t number, Tok kind, Pos pos);
  void unroll_indent(std::int64_t column) {
    if (brackets_.empty() && indent_ > column) pop_indents(column);
  }
  void pop_indents(std::int64_t column);
  // Moves past white space, line breaks and comments to where the next
  // token starts. Most tokens follow one space, or none: that needs no call.
  bool scan_to_next_token() {
    const std::size_t n = in_.size();
    if (pos_ >= n) return true;
    const char* data = in_.data();
    char c = data[pos_];
    if (c == ' ' && pos_ + 1 < n) c = data[pos_ + 1];
    if (c == ' ' || c == '\t' || c == '#' || c == '\n' || c == '\r' || c == '\xEF') return skip_to_next_token();
    if (data[pos_] == ' ') {
      ++pos_;
      ++col_;
    }
    return true;
  }
  bool skip_to_next_token();
  bool scan_comment();
  bool check_line_prefix(bool& after_tab);
  bool check_line_prefix_run(bool& after_tab);
  bool check_line_prefix_rest(std::size_t run_start, bool tab, bool& after_tab);

  bool fetch_stream_start();
  bool fetch_stream_end();
  bool fetch_directive();
  bool fetch_document_indicator(Tok kind);
  bool fetch_flow_start(Tok kind, char bracket);
  bool fetch_flow_end(Tok kind, char bracket);
  bool fetch_flow_entry();
  bool fetch_block_entry(bool after_tab);
  bool fetch_key(bool after_tab);
  bool fetch_value(bool after_tab);
  bool fetch_anchor(Tok kind);
  bool fetch_tag();
  bool fetch_block_scalar(bool literal);
  bool fetch_quoted(bool single);
  bool fetch_plain();

  bool scan_directive_tail();
  bool scan_tag_uri(bool verbatim, bool directive, std::string& out);
  bool scan_block_breaks(std::int64_t& indent, std::string& breaks, std::int64_t& max_blank);
  bool scan_escape(std::string& out);
  bool check_comment_run(Pos pos);

  std::string_view in_;
  const YamlParseOptions& opt_;
  Arena& arena_;
  std::size_t pos_ = 0;
  std::uint32_t line_ = 1;
  std::uint32_t col_ = 0;  // 0-based, in Unicode scalar values

  ScanStorage own_;
  ScanStorage& storage_;
  std::vector<Token>& queue_ = storage_.queue;
  std::size_t head_ = 0;
  std::size_t tokens_parsed_ = 0;
  std::size_t tokens_scanned_ = 0;                              // calls of fetch_next_token
  std::size_t keys_checked_at_ = static_cast<std::size_t>(-1);  // tokens_scanned_ at the last stale check
  bool head_ready_ = false;                                     // peek() settled queue_[head_]
  bool stream_start_produced_ = false;
  bool stream_end_produced_ = false;
  bool failed_ = false;

  std::int64_t indent_ = -1;
  std::vector<std::int64_t>& indents_ = storage_.indents;
  bool simple_key_allowed_ = false;
  std::vector<SimpleKey>& simple_keys_ = storage_.simple_keys;
  std::vector<char>& brackets_ = storage_.brackets;  // open flow brackets, innermost last
  bool adjacent_value_ = false;                      // last token ends a JSON-like node
  bool token_after_tab_ = false;                     // a tab separates the token being scanned from what precedes it
  Tok last_kind_ = Tok::stream_start;
  bool in_document_ = false;  // content or "---" seen since the last "..."

  std::uint64_t comment_run_ = 0;
  std::uint64_t comment_bytes_ = 0;

  std::string& token_text_ = storage_.token_text;
  std::string& held_blanks_ = storage_.held_blanks;
  std::string& held_breaks_ = storage_.held_breaks;
  Error error_;
};

}  // namespace yaml::detail
