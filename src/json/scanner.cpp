// The pull scanner behind every JSON reader of the system: whitespace,
// literals, containers and their nesting, whole values, and the failure
// messages with their positions (numbers and strings are in
// scanner_tokens.cpp). The grammar is RFC 8259's:
//
//   value  = object / array / string / number / "true" / "false" / "null"
//   object = "{" [ string ":" value *( "," string ":" value ) ] "}"
//   array  = "[" [ value *( "," value ) ] "]"
//   number = [ "-" ] ( "0" / 1-9 *DIGIT ) [ "." 1*DIGIT ] [ ( "e" / "E" ) [ "+" / "-" ] 1*DIGIT ]
//   ws     = *( " " / "\t" / "\n" / "\r" )
//
// Strings must be UTF-8 (no overlongs, no surrogates); a \u escape of a
// leading surrogate must be followed by one of a trailing surrogate.

#include "json/scanner.h"

#include <algorithm>

#include "json/scan_code.h"
#include "json/writer.h"
#include "text/ascii.h"
#include "text/unicode.h"

namespace json {

namespace {

// Only '-' or a digit can start a number. A leading '+' or '.' therefore falls through to
// "expected value".
bool starts_number(char c) { return c == '-' || text::is_ascii_digit(c); }

// Builds text such as "integer `5`" or "integer `-3`"; any kind other than the two integer kinds
// is written through write_json_double as floating point.
std::string describe_number(const JsonValue& v) {
  std::string s;
  switch (v.kind()) {
    case JsonKind::unsigned_integer: s = "integer `" + std::to_string(v.as_unsigned()); break;
    case JsonKind::signed_integer: s = "integer `" + std::to_string(v.as_signed()); break;
    default:
      s = "floating point `";
      write_json_double(s, v.as_floating());
      break;
  }
  s += '`';
  return s;
}

}  // namespace

// ---- Failures -----------------------------------------------------------

bool Scanner::fail(Code code, std::size_t index) { return fail_text(scan_message(code), index); }

// The line counts the line feeds before index; the column counts the bytes
// between the last of them and index.
bool Scanner::fail_text(std::string message, std::size_t index) {
  // Only the first failure is recorded. Later calls return false without touching error_, so the
  // earliest message and position stay.
  if (failed_) return false;
  failed_ = true;
  // Clamping keeps an index from fail_peek or a caller inside the text before the backward scan
  // reads p_.
  index = std::min(index, n_);
  std::size_t line_start = 0;
  // For "a\nbc" at index 3, the scan finds the '\n' at 1, so line_start = 2, the line is 1 + 1 = 2
  // and the column is 3 - 2 = 1.
  for (std::size_t k = index; k > 0; --k) {
    if (p_[k - 1] == '\n') {
      line_start = k;
      break;
    }
  }
  error_.message = std::move(message);
  error_.line = 1 + static_cast<std::uint64_t>(std::count(p_, p_ + line_start, '\n'));
  error_.column = index - line_start;
  return false;
}

bool Scanner::fail_here(std::string_view message) { return fail_text(std::string(message), i_); }

bool Scanner::fail_in_object(std::string_view message) {
  if (failed_) return false;
  skip_ws();
  // Consuming the '}' places the message after the bracket, where end_object would have left i_.
  if (i_ < n_ && p_[i_] == '}') ++i_;
  return fail_here(message);
}

bool Scanner::fail_in_array(std::string_view message) {
  if (failed_) return false;
  skip_ws();
  if (i_ < n_ && p_[i_] == ']') ++i_;
  return fail_here(message);
}

bool Scanner::fail_invalid_type(std::string_view expected) {
  // Consumes a pending ':' first, so this can follow next_key directly.
  if (!take_colon()) return false;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_value);
  return fail_wrong_kind(expected);
}

// Reads the value at i_ far enough to describe it (containers are not
// entered) and fails with the wrong-kind message after it.
bool Scanner::fail_wrong_kind(std::string_view expected) {
  std::string found;
  // i_ < n_ holds here, because every caller has just checked for the end of the text.
  switch (p_[i_]) {
    case 'n':
      ++i_;
      if (!read_ident("ull")) return false;
      found = "null";
      break;
    case 't':
      ++i_;
      if (!read_ident("rue")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      ++i_;
      if (!read_ident("alse")) return false;
      found = "boolean `false`";
      break;
    case '"':
      ++i_;
      scratch_.clear();
      if (!read_string_body(&scratch_)) return false;
      found = "string " + text::escaped_form(scratch_);
      break;
    // Containers are named without being entered or consumed. The message is then placed before
    // their opening bracket.
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: {
      if (!starts_number(p_[i_])) return fail_peek(Code::expected_value);
      JsonValue number;
      if (!read_number_at(&number)) return false;
      found = describe_number(number);
      break;
    }
  }
  std::string message = "invalid type: ";
  message += found;
  message += ", expected ";
  message += expected;
  // Placed after the value just read, following the scanner's rule for problems found after
  // reading.
  return fail_text(std::move(message), i_);
}

// ---- Whitespace, literals, the start of a value ---------------------------

void Scanner::skip_ws() {
  while (i_ < n_) {
    char c = p_[i_];
    // Only the four RFC 8259 whitespace bytes are skipped; any other byte, such as a form feed,
    // stops the loop.
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
    ++i_;
  }
}

// next_key sets colon_pending_, and the next value read consumes the ':' here. With nothing
// pending this does nothing, so the same readers work at top level and inside arrays.
bool Scanner::take_colon() {
  if (failed_) return false;
  if (!colon_pending_) return true;
  colon_pending_ = false;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_object);
  if (p_[i_] != ':') return fail_peek(Code::expected_colon);
  ++i_;
  return true;
}

bool Scanner::start_value() {
  if (!take_colon()) return false;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_value);
  return true;
}

bool Scanner::read_ident(const char* rest) {
  for (; *rest != '\0'; ++rest) {
    if (i_ == n_) return fail_at(Code::eof_value);
    // i_ has already moved past the bad byte. For "nxll", the failure lands at column 2, which is
    // the 'x' counted from 1.
    if (p_[i_++] != *rest) return fail_at(Code::expected_ident);
  }
  return true;
}

Token Scanner::peek() {
  if (!take_colon()) return Token::invalid;
  skip_ws();
  if (i_ == n_) return Token::end_of_text;
  switch (p_[i_]) {
    case 'n': return Token::null;
    case 't':
    case 'f': return Token::boolean;
    case '"': return Token::string;
    case '[': return Token::array;
    case '{': return Token::object;
    default: return starts_number(p_[i_]) ? Token::number : Token::invalid;
  }
}

bool Scanner::read_string(std::string& out, std::string_view expected) {
  if (!start_value()) return false;
  if (p_[i_] != '"') return fail_wrong_kind(expected);
  ++i_;
  out.clear();
  return read_string_body(&out);
}

bool Scanner::read_optional_string(std::optional<std::string>& out, std::string_view expected) {
  if (!start_value()) return false;
  // Any 'n' is taken as the start of null. "nope" therefore fails inside read_ident rather than
  // with the wrong-kind message.
  if (p_[i_] == 'n') {
    ++i_;
    if (!read_ident("ull")) return false;
    out.reset();
    return true;
  }
  if (p_[i_] != '"') return fail_wrong_kind(expected);
  ++i_;
  out.emplace();
  return read_string_body(&*out);
}

bool Scanner::read_bool(bool& out, std::string_view expected) {
  if (!start_value()) return false;
  if (p_[i_] == 't') {
    ++i_;
    // out is written before the rest of the literal is checked, so a false return may still leave
    // it changed.
    out = true;
    return read_ident("rue");
  }
  if (p_[i_] == 'f') {
    ++i_;
    out = false;
    return read_ident("alse");
  }
  return fail_wrong_kind(expected);
}

bool Scanner::read_number(JsonValue& out, std::string_view expected) {
  if (!start_value()) return false;
  if (!starts_number(p_[i_])) return fail_wrong_kind(expected);
  return read_number_at(&out);
}

// ---- Containers -----------------------------------------------------------

// Enters the '[' or '{' at i_; the 128th open container fails on its bracket.
bool Scanner::enter() {
  // depth_ counts the containers that are open. With 127 open, the next bracket fails, and
  // fail_peek places the error on that bracket.
  if (depth_ >= kMaxJsonDepth) return fail_peek(Code::recursion);
  ++depth_;
  // This runs after ++depth_, so depths 1 to 127 each have their own bit in the two 64-bit words
  // of first_. The bit means the next entry needs no comma.
  set_first(true);
  ++i_;
  return true;
}

bool Scanner::begin_object(std::string_view expected) {
  if (!start_value()) return false;
  if (p_[i_] != '{') return fail_wrong_kind(expected);
  return enter();
}

bool Scanner::next_key_at(std::string* key) {
  if (failed_) return false;
  // A value left unread after the previous key is skipped here, together with its ':'.
  if (colon_pending_ && !skip_value()) return false;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_object);
  char c = p_[i_];
  // The '}' is left for end_object, and false is returned without failing; callers tell the two
  // outcomes apart through failed().
  if (c == '}') return false;
  if (first()) {
    set_first(false);
  } else if (c == ',') {
    ++i_;
    skip_ws();
    if (i_ == n_) return fail_peek(Code::eof_value);
    c = p_[i_];
  } else {
    return fail_peek(Code::expected_object_comma);
  }
  if (c == '"') {
    ++i_;
    if (key != nullptr) key->clear();
    if (!read_string_body(key)) return false;
    colon_pending_ = true;
    return true;
  }
  // After a comma, '}' means a trailing comma. Otherwise a non-string key fails, as in "{1:2}".
  return fail_peek(c == '}' ? Code::trailing_comma : Code::key_string);
}

bool Scanner::next_key(std::string& key) { return next_key_at(&key); }

bool Scanner::end_object() {
  if (failed_) return false;
  if (colon_pending_ && !skip_value()) return false;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_object);
  if (p_[i_] == '}') {
    ++i_;
    // The first bit of the depth being left is not cleared; enter sets it again when that depth is
    // reused.
    --depth_;
    return true;
  }
  return fail_peek(p_[i_] == ',' ? Code::trailing_comma : Code::trailing_characters);
}

bool Scanner::begin_array(std::string_view expected) {
  if (!start_value()) return false;
  if (p_[i_] != '[') return fail_wrong_kind(expected);
  return enter();
}

bool Scanner::next_element() {
  if (failed_) return false;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_list);
  char c = p_[i_];
  // An empty array "[]" returns false at once, with no failure.
  if (c == ']') return false;
  if (first()) {
    set_first(false);
    return true;
  }
  if (c != ',') return fail_peek(Code::expected_list_comma);
  ++i_;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_value);
  // "[1,]" fails here, placed on the ']'.
  if (p_[i_] == ']') return fail_peek(Code::trailing_comma);
  return true;
}

bool Scanner::end_array() {
  if (failed_) return false;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_list);
  char c = p_[i_];
  if (c == ']') {
    ++i_;
    --depth_;
    return true;
  }
  // When elements are left over, as in a fixed-length form reading one element of "[1,2]", the ','
  // is consumed and the '2' is reported as trailing characters.
  if (c == ',') {
    ++i_;
    skip_ws();
    if (i_ < n_ && p_[i_] == ']') return fail_peek(Code::trailing_comma);
  }
  return fail_peek(Code::trailing_characters);
}

bool Scanner::finish() {
  if (failed_) return false;
  skip_ws();
  return i_ == n_ || fail_peek(Code::trailing_characters);
}

// ---- Whole values -----------------------------------------------------------

// The value at i_ (whitespace skipped, not at the end), into a tree.
// Recursion is bounded by the nesting limit that enter() keeps.
bool Scanner::parse_value(JsonValue& out) {
  // i_ < n_ holds because read_value and the container loops call start_value first.
  switch (p_[i_]) {
    case 'n':
      ++i_;
      out = JsonValue(nullptr);
      return read_ident("ull");
    case 't':
      ++i_;
      out = JsonValue(true);
      return read_ident("rue");
    case 'f':
      ++i_;
      out = JsonValue(false);
      return read_ident("alse");
    case '"': {
      ++i_;
      std::string s;
      if (!read_string_body(&s)) return false;
      out = JsonValue(std::move(s));
      return true;
    }
    case '[': {
      if (!enter()) return false;
      JsonArray items;
      while (next_element()) {
        // The element is created in place and then filled, so it is never copied.
        items.emplace_back();
        if (!start_value() || !parse_value(items.back())) return false;
      }
      if (!end_array()) return false;
      out = JsonValue(std::move(items));
      return true;
    }
    case '{': {
      if (!enter()) return false;
      // first marks where this object's members begin on the shared stack. Nested objects push
      // above it and trim back to their own mark before this loop continues.
      const std::size_t first = open_members_.size();
      std::string key;
      while (next_key_at(&key)) {
        JsonValue member;
        if (!start_value() || !parse_value(member)) return false;
        // key is moved from here. next_key_at clears it before reading the next key.
        open_members_.emplace_back(std::move(key), std::move(member));
      }
      if (!end_object()) return false;
      JsonObject members;
      // The last of a repeated key stands.
      members.assign(std::span(open_members_).subspan(first), RepeatedKey::keep_last);
      // Removes only this object's members and leaves those of the enclosing objects.
      open_members_.resize(first);
      out = JsonValue(std::move(members));
      return true;
    }
    default:
      if (!starts_number(p_[i_])) return fail_peek(Code::expected_value);
      return read_number_at(&out);
  }
}

// Follows the same grammar and nesting limit as parse_value but builds nothing. The null pointers
// make strings and numbers be checked without being stored.
bool Scanner::skip_value_body() {
  switch (p_[i_]) {
    case 'n': ++i_; return read_ident("ull");
    case 't': ++i_; return read_ident("rue");
    case 'f': ++i_; return read_ident("alse");
    case '"': ++i_; return read_string_body(nullptr);
    case '[':
      if (!enter()) return false;
      while (next_element()) {
        if (!start_value() || !skip_value_body()) return false;
      }
      return end_array();
    case '{':
      if (!enter()) return false;
      while (next_key_at(nullptr)) {
        if (!start_value() || !skip_value_body()) return false;
      }
      return end_object();
    default:
      if (!starts_number(p_[i_])) return fail_peek(Code::expected_value);
      return read_number_at(nullptr);
  }
}

// start_value consumes a pending ':' and whitespace, and fails at the end of the text before
// parse_value reads p_[i_].
bool Scanner::read_value(JsonValue& out) { return start_value() && parse_value(out); }

bool Scanner::skip_value() { return start_value() && skip_value_body(); }

}  // namespace json
