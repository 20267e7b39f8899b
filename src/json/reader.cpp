// read_json_value; the reading itself is the scanner's (scanner.cpp).

#include "json/reader.h"

#include "json/scanner.h"

namespace json {

text::Result<JsonValue, JsonError> read_json_value(std::string_view input) {
  Scanner scanner(input);
  JsonValue value;
  if (scanner.read_value(value) && scanner.finish()) return value;
  return text::unexpected(scanner.take_error());
}

}  // namespace json
