#pragma once
// Reading JSON text (RFC 8259) into a JsonValue, with the reader's failure
// messages and positions. Readers that build records in one pass, without a
// tree, use the pull scanner behind it (json/scanner.h), as the boundary
// records do (src/records/records.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.h"
#include "text/result.h"

namespace json {

inline constexpr int kMaxJsonDepth = 127;

struct JsonError {
  std::string message;       // e.g. "expected value"
  std::uint64_t line = 0;    // from 1; 0 when unknown
  std::uint64_t column = 0;  // bytes within the line
};

// message + " at line L column C" (the suffix only when the line is known).
std::string json_error_text(const JsonError& e);

// One JSON document: a value and nothing but whitespace after it.
text::Result<JsonValue, JsonError> read_json_value(std::string_view input);

}  // namespace json
