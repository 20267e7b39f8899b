// read_json_value and the failure text; the reading itself is the
// scanner's (scanner.cpp).

#include "json/reader.h"

#include "json/scanner.h"

namespace json {

std::string json_error_text(const JsonError& e) {
  if (e.line == 0) return e.message;
  return e.message + " at line " + std::to_string(e.line) + " column " + std::to_string(e.column);
}

text::Result<JsonValue, JsonError> read_json_value(std::string_view input) {
  Scanner scanner(input);
  JsonValue value;
  if (scanner.read_value(value) && scanner.finish()) return value;
  return text::unexpected(scanner.take_error());
}

}  // namespace json
