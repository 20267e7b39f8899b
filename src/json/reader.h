#pragma once
// Reading JSON text (RFC 8259) into a JsonValue, with the reader's failure
// messages and positions. Readers that build records in one pass, without a
// tree, use the pull scanner behind it (json/scanner.h), as the boundary
// records do (src/records/records.h).

#include <string_view>

#include "json/error.h"
#include "json/value.h"
#include "text/result.h"

namespace json {

// One JSON document: a value and nothing but whitespace after it.
text::Result<JsonValue, JsonError> read_json_value(std::string_view input);

}  // namespace json
