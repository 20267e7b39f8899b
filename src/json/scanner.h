#pragma once
// A pull reader over one JSON text (RFC 8259) for readers that build their
// records in one pass, without a tree. The caller asks for what it expects
// next; the scanner checks the syntax, keeps the nesting count and, on the
// first problem, records one JsonError with its position. Every later call
// then returns false and the first error stays.
//
// Reading an object record:
//
//   json::Scanner sc(text);
//   if (!sc.begin_object("struct Item")) return sc.take_error();
//   std::string key;
//   while (sc.next_key(key)) {
//     if (key == "name") { if (seen) { sc.fail_in_object("duplicate field `name`"); break; } sc.read_string(name); }
//     else sc.skip_value();
//   }
//   sc.end_object();                                  // consumes '}'
//   if (!seen) sc.fail_here("missing field `name`");   // placed after the '}'
//   sc.finish();                                       // only whitespace may follow
//   if (sc.failed()) return sc.take_error();
//
// Positions follow one rule: a problem found while looking at a byte (a byte
// that starts no value, a missing comma, nesting too deep, trailing
// characters) is placed on that byte, counted from 1; a problem found once a
// value, key or record has been read (wrong kind, duplicate or missing field,
// short array) is placed after the bytes read so far.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/error.h"
#include "json/value.h"

namespace json {

// The deepest nesting read: a 128th level of arrays and objects fails with
// "recursion limit exceeded".
inline constexpr int kMaxJsonDepth = 127;

// The scanner's own failure codes (their texts live in scanner.cpp).
enum class ScanCode : std::uint8_t;

// What the next value starts with.
enum class Token : std::uint8_t { end_of_text, null, boolean, number, string, array, object, invalid };

class Scanner {
 public:
  explicit Scanner(std::string_view input) noexcept : p_(input.data()), n_(input.size()) {}

  // Skips whitespace (and the ':' after a key) and tells what comes next;
  // consumes nothing of the value. After a failure: Token::invalid.
  Token peek();

  // Typed reads. A value of another kind fails with "invalid type: {found},
  // expected {expected}", where found describes the value ("null",
  // "boolean `true`", "integer `5`", "floating point `1.5`", "string \"a\"",
  // "sequence", "map"); the value is read first, so a malformed one reports
  // its own syntax error instead.
  bool read_string(std::string& out, std::string_view expected = "a string");
  // null gives nullopt.
  bool read_optional_string(std::optional<std::string>& out, std::string_view expected = "a string");
  bool read_bool(bool& out, std::string_view expected = "a boolean");
  // Any number, keeping its kind: unsigned when a non-negative integer fits
  // 64 bits, signed when a negative one fits, floating otherwise.
  bool read_number(JsonValue& out, std::string_view expected);
  // Any value as a tree; a key given twice in an object keeps its last value.
  bool read_value(JsonValue& out);
  // Reads a value completely and drops it. Containers inside count toward
  // the nesting limit like any other.
  bool skip_value();

  // Objects. begin_object enters '{' (or fails with the wrong-kind message
  // naming expected); next_key reads the next key and leaves the ':' for the
  // value read that must follow; it returns false at the closing '}' (left
  // for end_object) or on failure. A value left unread is skipped.
  bool begin_object(std::string_view expected = "a map");
  bool next_key(std::string& key);
  bool end_object();

  // Arrays. next_element returns true when an element follows (the caller
  // then reads it) and false at the closing ']' or on failure. end_array
  // also serves a fixed-length array form: any element left over fails with
  // "trailing characters" (or "trailing comma" for a lone ',').
  bool begin_array(std::string_view expected = "a sequence");
  bool next_element();
  bool end_array();

  // After the top-level value: only whitespace may follow.
  bool finish();

  // Failures made by the caller; each returns false. fail_here places the
  // message after what has been read; fail_in_object and fail_in_array are
  // for a problem found inside an open container (a duplicate field, an
  // element that matches no form): they skip whitespace and a closing
  // bracket of that kind first, as closing the container would. fail_invalid_type
  // reads the next value and fails with the wrong-kind message for it.
  bool fail_here(std::string_view message);
  bool fail_in_object(std::string_view message);
  bool fail_in_array(std::string_view message);
  bool fail_invalid_type(std::string_view expected);

  bool failed() const { return failed_; }
  const JsonError& error() const { return error_; }
  JsonError take_error() { return std::move(error_); }

 private:
  using Code = ScanCode;

  bool fail(Code code, std::size_t index);
  bool fail_text(std::string message, std::size_t index);
  bool fail_at(Code code) { return fail(code, i_); }
  bool fail_peek(Code code) { return fail(code, i_ < n_ ? i_ + 1 : n_); }

  // Index of the next byte that is not whitespace (n_ at the end).
  void skip_ws();
  bool take_colon();
  // take_colon, skip whitespace, and fail at the end of the text.
  bool start_value();
  bool enter();
  bool next_key_at(std::string* key);
  bool read_ident(const char* rest);
  bool read_number_at(JsonValue* out);
  bool read_string_body(std::string* out);
  bool read_escape(std::string* out);
  bool read_hex4(std::uint32_t& value);
  bool parse_value(JsonValue& out);
  bool skip_value_body();
  bool fail_wrong_kind(std::string_view expected);

  bool first() const { return (first_[depth_ >> 6] >> (depth_ & 63)) & 1U; }
  void set_first(bool v) {
    std::uint64_t bit = std::uint64_t{1} << (depth_ & 63);
    if (v)
      first_[depth_ >> 6] |= bit;
    else
      first_[depth_ >> 6] &= ~bit;
  }

  const char* p_;
  std::size_t n_;
  std::size_t i_ = 0;
  int depth_ = 0;
  bool colon_pending_ = false;
  bool failed_ = false;
  std::uint64_t first_[2] = {0, 0};
  JsonError error_;
  std::string scratch_;
  // The members of the objects being read, innermost last: each object takes
  // its own off the top whole, so it is allocated once.
  JsonObject::Entries open_members_;
};

}  // namespace json
