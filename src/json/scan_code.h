/*
 * Maps each scanner failure code to its message through a table that is indexed directly by the
 * code's numeric value. scan_message turns the code into an index and reads that row, so a lookup
 * is right only while row i holds the code whose value is i. The constexpr check and the
 * static_assert test this at compile time, so a code inserted without its row in the same place
 * stops the build.
 */
#pragma once
// Internal to src/json: the scanner's failure codes, each with its text in
// one row.

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace json {

// The enumerators take the values 0 upward in declaration order, and the table lookup depends on
// that order.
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

struct ScanMessage {
  ScanCode code;
  const char* text;
};

// One row per failure; the rows stand in the order of the codes.
inline constexpr ScanMessage kScanMessages[] = {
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

// Walks every row and compares its code's value with its index. The first mismatch gives false.
constexpr bool scan_messages_in_order() {
  for (std::size_t i = 0; i < std::size(kScanMessages); ++i) {
    if (static_cast<std::size_t>(kScanMessages[i].code) != i) return false;
  }
  return true;
}
// A swapped pair of rows, such as the two eof rows, fails here at i = 0 and stops compilation.
static_assert(scan_messages_in_order());

// Reads the row whose index equals the code's value, with no search and no bounds check.
inline const char* scan_message(ScanCode code) { return kScanMessages[static_cast<std::size_t>(code)].text; }

}  // namespace json
