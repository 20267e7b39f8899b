// The pull scanner behind every JSON reader of the system: tokens, strings,
// numbers, nesting and the failure messages with their positions. The
// grammar is RFC 8259's:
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
#include <charconv>
#include <cstring>
#include <limits>
#include <system_error>

#include "json/string_scan.h"
#include "json/writer.h"
#include "text/unicode.h"

namespace json {

enum class ScanCode : std::uint8_t {
  eof_value,
  eof_string,
  eof_list,
  eof_object,
  expected_value,
  expected_ident,
  expected_colon,
  expected_list_comma,
  expected_object_comma,
  key_string,
  trailing_comma,
  trailing_characters,
  recursion,
  control_character,
  invalid_escape,
  lone_surrogate,
  unexpected_end_of_hex,
  invalid_code_point,
  invalid_number,
  out_of_range,
};

namespace {

struct MessageRow {
  ScanCode code;
  const char* text;
};

}  // namespace

// One row per failure; the rows stand in the order of the codes.
static constexpr MessageRow kMessages[] = {
    {ScanCode::eof_value, "EOF while parsing a value"},
    {ScanCode::eof_string, "EOF while parsing a string"},
    {ScanCode::eof_list, "EOF while parsing a list"},
    {ScanCode::eof_object, "EOF while parsing an object"},
    {ScanCode::expected_value, "expected value"},
    {ScanCode::expected_ident, "expected ident"},
    {ScanCode::expected_colon, "expected `:`"},
    {ScanCode::expected_list_comma, "expected `,` or `]`"},
    {ScanCode::expected_object_comma, "expected `,` or `}`"},
    {ScanCode::key_string, "key must be a string"},
    {ScanCode::trailing_comma, "trailing comma"},
    {ScanCode::trailing_characters, "trailing characters"},
    {ScanCode::recursion, "recursion limit exceeded"},
    {ScanCode::control_character, "control character (\\u0000-\\u001F) found while parsing a string"},
    {ScanCode::invalid_escape, "invalid escape"},
    {ScanCode::lone_surrogate, "lone leading surrogate in hex escape"},
    {ScanCode::unexpected_end_of_hex, "unexpected end of hex escape"},
    {ScanCode::invalid_code_point, "invalid unicode code point"},
    {ScanCode::invalid_number, "invalid number"},
    {ScanCode::out_of_range, "number out of range"},
};

static constexpr bool messages_in_order() {
  for (std::size_t i = 0; i < std::size(kMessages); ++i) {
    if (static_cast<std::size_t>(kMessages[i].code) != i) return false;
  }
  return true;
}
static_assert(messages_in_order());

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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

bool Scanner::fail(Code code, std::size_t index) {
  return fail_text(kMessages[static_cast<std::size_t>(code)].text, index);
}

// The line counts the line feeds before index; the column counts the bytes
// between the last of them and index.
bool Scanner::fail_text(std::string message, std::size_t index) {
  if (failed_) return false;
  failed_ = true;
  index = std::min(index, n_);
  std::size_t line_start = 0;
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
  if (!take_colon()) return false;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_value);
  return fail_wrong_kind(expected);
}

// Reads the value at i_ far enough to describe it (containers are not
// entered) and fails with the wrong-kind message after it.
bool Scanner::fail_wrong_kind(std::string_view expected) {
  std::string found;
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
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: {
      if (p_[i_] != '-' && !is_digit(p_[i_])) return fail_peek(Code::expected_value);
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
  return fail_text(std::move(message), i_);
}

// ---- Whitespace, literals, the start of a value ---------------------------

void Scanner::skip_ws() {
  while (i_ < n_) {
    char c = p_[i_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
    ++i_;
  }
}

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
    default: return p_[i_] == '-' || is_digit(p_[i_]) ? Token::number : Token::invalid;
  }
}

// ---- Numbers ------------------------------------------------------------

// Reads the number at i_. With out == nullptr the number is only checked
// for its syntax (a skipped value has no range to keep).
bool Scanner::read_number_at(JsonValue* out) {
  const std::size_t start = i_;
  bool negative = false;
  if (p_[i_] == '-') {
    negative = true;
    ++i_;
  }
  if (i_ == n_) return fail_at(Code::eof_value);

  std::uint64_t significand = 0;
  bool long_integer = false;     // more integer digits than 64 bits hold
  std::int64_t magnitude = 0;    // decimal exponent of the leading digit, plus one
  bool nonzero = false;
  char c = p_[i_];
  if (c == '0') {
    ++i_;
    if (i_ < n_ && is_digit(p_[i_])) return fail_peek(Code::invalid_number);
  } else if (c >= '1' && c <= '9') {
    nonzero = true;
    const std::size_t digits_start = i_;
    while (i_ < n_ && is_digit(p_[i_])) {
      auto d = static_cast<std::uint64_t>(p_[i_] - '0');
      if (!long_integer) {
        if (significand > (std::numeric_limits<std::uint64_t>::max() - d) / 10) {
          long_integer = true;
        } else {
          significand = significand * 10 + d;
        }
      }
      ++i_;
    }
    magnitude = static_cast<std::int64_t>(i_ - digits_start);
  } else {
    ++i_;
    return fail_at(Code::invalid_number);
  }

  bool floating = long_integer;
  if (i_ < n_ && p_[i_] == '.') {
    ++i_;
    const std::size_t frac_start = i_;
    while (i_ < n_ && is_digit(p_[i_])) {
      if (!nonzero) {
        if (p_[i_] != '0') {
          nonzero = true;
        } else {
          --magnitude;
        }
      }
      ++i_;
    }
    if (i_ == frac_start) return fail_peek(i_ < n_ ? Code::invalid_number : Code::eof_value);
    floating = true;
  }
  if (i_ < n_ && (p_[i_] == 'e' || p_[i_] == 'E')) {
    ++i_;
    bool exp_negative = false;
    if (i_ < n_ && (p_[i_] == '+' || p_[i_] == '-')) {
      exp_negative = p_[i_] == '-';
      ++i_;
    }
    if (i_ == n_) return fail_at(Code::eof_value);
    if (!is_digit(p_[i_])) {
      ++i_;
      return fail_at(Code::invalid_number);
    }
    constexpr std::int64_t kExponentLimit = std::numeric_limits<std::int32_t>::max();
    std::int64_t exponent = 0;
    bool huge = false;
    while (i_ < n_ && is_digit(p_[i_])) {
      ++i_;
      if (huge) continue;
      exponent = exponent * 10 + (p_[i_ - 1] - '0');
      if (exponent > kExponentLimit) {
        // An exponent past 32 bits: a non-zero number overflows at once,
        // anything else reads as zero.
        if (out != nullptr && nonzero && !exp_negative) return fail_at(Code::out_of_range);
        huge = true;
      }
    }
    if (huge) {
      if (out != nullptr) *out = JsonValue(negative ? -0.0 : 0.0);
      return true;
    }
    magnitude += exp_negative ? -exponent : exponent;
    floating = true;
  }
  if (out == nullptr) return true;

  if (!floating) {
    if (!negative) {
      *out = JsonValue(significand);
    } else if (significand == 0) {
      *out = JsonValue(-0.0);
    } else if (significand <= std::uint64_t{1} << 63) {
      *out = JsonValue(static_cast<std::int64_t>(0 - significand));
    } else {
      *out = JsonValue(-static_cast<double>(significand));
    }
    return true;
  }
  if (!nonzero) {
    *out = JsonValue(negative ? -0.0 : 0.0);
    return true;
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(p_ + start, p_ + i_, value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // Too large for a double fails; too small rounds to zero.
    if (magnitude > 0) return fail_at(Code::out_of_range);
    value = negative ? -0.0 : 0.0;
  } else if (ec != std::errc{}) {
    return fail_at(Code::invalid_number);
  }
  *out = JsonValue(value);
  return true;
}

// ---- Strings ------------------------------------------------------------

// Reads the rest of a string whose opening quote is consumed, appending the
// unescaped text to out (nothing is kept when out is nullptr).
bool Scanner::read_string_body(std::string* out) {
  std::size_t run = i_;  // start of the bytes not yet copied
  for (;;) {
    // Plain ASCII runs are skipped in blocks; a multi-byte character is
    // checked and stepped over without copying.
    i_ = detail::find_string_special<true>(p_, i_, n_);
    if (i_ == n_) return fail_at(Code::eof_string);
    auto c = static_cast<unsigned char>(p_[i_]);
    if (c >= 0x80) {
      const text::Utf8Char ch = text::decode_utf8(std::string_view(p_, n_), i_);
      if (!ch.valid) {
        ++i_;
        return fail_at(Code::invalid_code_point);
      }
      i_ += ch.size;
      continue;
    }
    if (out != nullptr) out->append(p_ + run, i_ - run);
    if (c == '"') {
      ++i_;
      return true;
    }
    if (c == '\\') {
      ++i_;
      if (!read_escape(out)) return false;
      run = i_;
      continue;
    }
    ++i_;
    return fail_at(Code::control_character);
  }
}

bool Scanner::read_hex4(std::uint32_t& value) {
  if (n_ - i_ < 4) {
    i_ = n_;
    return fail_at(Code::eof_string);
  }
  value = 0;
  bool ok = true;
  for (int k = 0; k < 4; ++k) {
    int h = hex_value(p_[i_ + static_cast<std::size_t>(k)]);
    if (h < 0) ok = false;
    value = value * 16 + static_cast<std::uint32_t>(h < 0 ? 0 : h);
  }
  i_ += 4;
  return ok || fail_at(Code::invalid_escape);
}

bool Scanner::read_escape(std::string* out) {
  if (i_ == n_) return fail_at(Code::eof_string);
  char c = p_[i_++];
  char plain;
  switch (c) {
    case '"': plain = '"'; break;
    case '\\': plain = '\\'; break;
    case '/': plain = '/'; break;
    case 'b': plain = '\b'; break;
    case 'f': plain = '\f'; break;
    case 'n': plain = '\n'; break;
    case 'r': plain = '\r'; break;
    case 't': plain = '\t'; break;
    case 'u': {
      std::uint32_t cp = 0;
      if (!read_hex4(cp)) return false;
      if (cp >= 0xDC00 && cp <= 0xDFFF) return fail_at(Code::lone_surrogate);
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        // A leading surrogate needs a \u escape of a trailing one.
        for (char want : {'\\', 'u'}) {
          if (i_ == n_) return fail_at(Code::eof_string);
          if (p_[i_++] != want) return fail_at(Code::unexpected_end_of_hex);
        }
        std::uint32_t low = 0;
        if (!read_hex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail_at(Code::lone_surrogate);
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      }
      if (out != nullptr) text::append_utf8(*out, cp);
      return true;
    }
    default: return fail_at(Code::invalid_escape);
  }
  if (out != nullptr) out->push_back(plain);
  return true;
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
  if (p_[i_] != '-' && !is_digit(p_[i_])) return fail_wrong_kind(expected);
  return read_number_at(&out);
}

// ---- Containers -----------------------------------------------------------

// Enters the '[' or '{' at i_; the 128th open container fails on its bracket.
bool Scanner::enter() {
  if (depth_ >= kMaxJsonDepth) return fail_peek(Code::recursion);
  ++depth_;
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
  if (colon_pending_ && !skip_value()) return false;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_object);
  char c = p_[i_];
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
  if (c == ']') return false;
  if (first()) {
    set_first(false);
    return true;
  }
  if (c != ',') return fail_peek(Code::expected_list_comma);
  ++i_;
  skip_ws();
  if (i_ == n_) return fail_peek(Code::eof_value);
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
        items.emplace_back();
        if (!start_value() || !parse_value(items.back())) return false;
      }
      if (!end_array()) return false;
      out = JsonValue(std::move(items));
      return true;
    }
    case '{': {
      if (!enter()) return false;
      JsonObject members;
      std::string key;
      while (next_key_at(&key)) {
        JsonValue member;
        if (!start_value() || !parse_value(member)) return false;
        members.insert_or_assign(std::move(key), std::move(member));
      }
      if (!end_object()) return false;
      out = JsonValue(std::move(members));
      return true;
    }
    default:
      if (p_[i_] != '-' && !is_digit(p_[i_])) return fail_peek(Code::expected_value);
      return read_number_at(&out);
  }
}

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
      if (p_[i_] != '-' && !is_digit(p_[i_])) return fail_peek(Code::expected_value);
      return read_number_at(nullptr);
  }
}

bool Scanner::read_value(JsonValue& out) { return start_value() && parse_value(out); }

bool Scanner::skip_value() { return start_value() && skip_value_body(); }

}  // namespace json
