// The tokenizer's directives, document markers, anchors, aliases and tags
// (YAML 1.2.2 sections 6.8, 6.9 and 9.1). A tag is handed on as its handle
// and its suffix with %-escapes decoded; the parser resolves the handle.

#include <string>

#include "text/ascii.h"
#include "text/unicode.h"
#include "yaml/messages.h"
#include "yaml/scan_chars.h"
#include "yaml/scanner.h"
#include "yaml/tags.h"

namespace yaml::detail {

// Runs after a directive's parameters: only blanks and a comment may follow, and the line break is
// left for the next fetch.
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
  // The name is the word characters after '%'; an empty name, or one followed by anything but a
  // blank, a break or the end, fails.
  if (name.empty()) return fail_here(msg::kDirectiveName);
  if (!blankz()) return fail_here(msg::kDirectiveNameChar);
  t.text = name;
  if (name == "YAML") {
    while (blank()) advance();
    // At most nine digits per part keeps value inside an int; "%YAML 1.2" gives major 1 and minor
    // 2, while "%YAML 1" fails for want of the dot.
    int parts[2] = {0, 0};
    for (int part = 0; part < 2; ++part) {
      std::size_t digits = 0;
      int value = 0;
      while (text::is_ascii_digit(at())) {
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
    // The handle is "!", "!!" or a word between two '!': "!e!" is a handle, and "!e" fails for
    // want of the closing '!'.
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
    t.text = in_.substr(handle_start, pos_ - handle_start);
    if (!blank()) return fail_here(msg::kExpectedWhitespace);
    while (blank()) advance();
    // The prefix starts with '!', a '%' escape or a URI character other than a flow indicator;
    // after that every URI character counts, '!' included, with escapes decoded.
    if (at() != '!' && !(is_uri_char(at()) && !is_flow_char(at())) && at() != '%') {
      return fail_here(blankz() ? msg::kTagUri : msg::kInvalidGlobalTagChar);
    }
    std::string prefix;
    if (!scan_tag_uri(true, true, prefix)) return false;
    if (prefix.empty()) return fail_here(msg::kTagUri);
    if (!blankz()) return fail_here(msg::kTagDirectiveSpace);
    t.kind = Tok::tag_directive;
    t.uri = arena_.store(prefix);
  } else {
    // Reserved directive: its parameters are kept from nothing.
    while (!eof() && !brk()) {
      // A '#' ends the skipped parameters only after a blank, so "a#b" stays one parameter; pos_ -
      // 1 is past the name here.
      if (at() == '#' && (in_[pos_ - 1] == ' ' || in_[pos_ - 1] == '\t')) break;
      advance();
    }
  }
  if (!scan_directive_tail()) return false;
  push(t);
  return true;
}

bool Scanner::fetch_document_indicator(Tok kind) {
  // A document marker inside an open flow collection fails, naming the innermost unclosed bracket.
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
    // After "..." only blanks, a comment or the end of the line may follow; after "---" content
    // may go on.
    if (!blankz() && at() != '#') return fail_here(msg::kContentAfterDocumentEnd);
  } else {
    in_document_ = true;
  }
  return true;
}

bool Scanner::fetch_anchor(Tok kind) {
  in_document_ = true;
  // Anchors, aliases and tags are document content and may begin an implicit key, so
  // save_simple_key records their start.
  if (!save_simple_key()) return false;
  simple_key_allowed_ = false;
  Token t{kind, ScalarStyle::plain, here(), {}, {}, 0, 0};
  advance();
  std::size_t start = pos_;
  while (!blankz() && !flow_indicator()) advance();
  if (pos_ == start) return fail_here(msg::kAnchorName);
  t.text = in_.substr(start, pos_ - start);
  push(t);
  return true;
}

// Reads URI characters (with %-escapes, which are decoded) into out. Tag
// suffixes stop at '!' and flow indicators; verbatim tags and directive
// prefixes take every URI character.
bool Scanner::scan_tag_uri(bool verbatim, bool directive, std::string& out) {
  // Reading stops at the first character that is neither a URI character nor a '%'; an empty
  // result is left for the callers to refuse.
  while (true) {
    char c = at();
    if (c == '%') {
      // One UTF-8 character written as %-escaped bytes.
      Pos start = here();
      auto read_byte = [&](int& byte) {
        if (at() != '%' || !text::is_ascii_hex(at(1)) || !text::is_ascii_hex(at(2))) return false;
        byte = text::hex_value(at(1)) * 16 + text::hex_value(at(2));
        pos_ += 3;
        col_ += 3;
        return true;
      };
      int lead = 0;
      if (!read_byte(lead)) return fail(msg::kTagInvalidEscape, start);
      // The lead byte's UTF-8 length sets how many %XX escapes follow: "%C3%A9" reads 0xC3, length
      // 2, then continuation byte 0xA9, and appends both bytes.
      const int len = static_cast<int>(text::utf8_sequence_length(static_cast<unsigned char>(lead)));
      if (len == 0) return fail(msg::kTagLeadingByte, start);
      char bytes[4] = {static_cast<char>(lead)};
      for (int k = 1; k < len; ++k) {
        int trail = 0;
        // A missing trailing escape is reported where it should stand; the other escape failures
        // point at the first '%'.
        if (!read_byte(trail)) return fail(msg::kTagInvalidEscape, here());
        if (!text::is_utf8_continuation(static_cast<unsigned char>(trail))) return fail(msg::kTagTrailingByte, start);
        bytes[k] = static_cast<char>(trail);
      }
      // The bytes have the shape of a character; text::decode_utf8 refuses
      // an overlong form, a surrogate and a value past U+10FFFF.
      const std::string_view character(bytes, static_cast<std::size_t>(len));
      if (!text::decode_utf8(character, 0).valid) return fail(msg::kTagInvalidCodepoint, start);
      out.append(character);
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
  // token_text_ is scratch text shared with the scalar fetchers, so the suffix is stored in the
  // arena before the token is pushed.
  std::string& suffix = token_text_;
  suffix.clear();
  if (at(1) == '<') {
    pos_ += 2;
    col_ += 2;
    if (!scan_tag_uri(true, false, suffix)) return false;
    if (at() != '>') return fail_here(msg::kVerbatimTagEnd);
    if (suffix.empty()) return fail_here(msg::kTagUri);
    advance();
    // A verbatim tag "!<uri>" has an empty handle and its whole URI as suffix; "!<>" fails.
    t.text = std::string_view();
  } else {
    std::size_t start = pos_;
    advance();
    while (is_word_char(at())) advance();
    // A word closed by '!' makes the handle, as in "!!" or "!e!"; otherwise only the '!' is the
    // handle and the word is read again as suffix.
    if (at() == '!' && pos_ - start >= 1) {
      advance();
      t.text = in_.substr(start, pos_ - start);
    } else {
      // "!suffix": the handle is the single '!', the word read belongs to the suffix.
      pos_ = start + 1;
      col_ = t.pos.column;  // 0-based column just past the '!'
      t.text = in_.substr(start, 1);
    }
    if (!scan_tag_uri(false, false, suffix)) return false;
    if (suffix.empty() && t.text != tags::kPrimaryHandle) return fail_here(msg::kTagUri);
  }
  bool flow = !brackets_.empty();
  // In block context a flow indicator after the tag fails, so "!a[" is refused there while "[!a]"
  // is accepted.
  if (!blankz() && !(flow && flow_indicator())) return fail_here(msg::kTagEnd);
  t.uri = arena_.store(suffix);
  push(t);
  return true;
}

}  // namespace yaml::detail
