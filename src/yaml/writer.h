#pragma once
// Writing a JsonValue mapping as block-style YAML that our reader
// (yaml/reader.h) reads back to the same mapping: 2-space indent, keys in the
// mapping's order, texts quoted only where a plain scalar would read back as
// another value or would not read back at all.

#include <string>

#include "json/value.h"
#include "text/result.h"

namespace yaml {

// The text ends with a line feed; an empty mapping is written as {}. Fails
// only for a value that has no YAML form our reader reads back: a non-finite
// number, or a text that is not UTF-8.
text::Result<std::string> write_yaml_mapping(const json::JsonObject& mapping);

}  // namespace yaml
