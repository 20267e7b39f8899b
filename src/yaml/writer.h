#pragma once
// Writing a JsonValue mapping as block-style YAML that our reader
// (yaml/reader.h) reads back to the same mapping: 2-space indent, keys in the
// mapping's order, texts quoted only where a plain scalar would read back as
// another value or would not read back at all, here or in the other readers
// people open such a file with (YAML 1.1 and 1.2 core schema readers).

#include <cstddef>
#include <string>

#include "json/value.h"
#include "text/result.h"
#include "yaml/options.h"

namespace yaml {

// The text ends with a line feed; an empty mapping is written as {}.
// `read_back` is the settings the text will be read with: the writer keeps
// their node and scalar-byte budgets, and fails with the reader's
// "budget breached: ..." message where the text would breach one. The text
// is at most `byte_limit` bytes ("the YAML text exceeds the limit of {}
// bytes"). It fails as well for a value that has no YAML form our reader
// reads back: a non-finite number, or a text that is not UTF-8.
text::Result<std::string> write_yaml_mapping(const json::JsonObject& mapping, const YamlParseOptions& read_back,
                                             std::size_t byte_limit);

}  // namespace yaml
