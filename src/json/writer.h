#pragma once
// Writing JSON text: compact or with a 2-space indent, strings escaped as
// \" \\ \b \f \n \r \t and \u00xx for other control characters, everything
// else as UTF-8; doubles in the shortest form that reads back exactly.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "json/value.h"

namespace json {

// Appends the quoted, escaped string.
void write_json_string(std::string& out, std::string_view s);
// The same for the string that the pieces make one after the other.
void write_json_string(std::string& out, std::span<const std::string_view> pieces);
// The number of bytes write_json_string appends for s.
std::size_t json_string_size(std::string_view s);
// Appends a double (non-finite as null).
void write_json_double(std::string& out, double d);
// Appends an integer in plain decimal.
void write_json_unsigned(std::string& out, std::uint64_t v);
void write_json_signed(std::string& out, std::int64_t v);
// Compact form.
void write_json(std::string& out, const JsonValue& v);
// 2-space indent, ": " after keys, empty arrays and objects as [] and {};
// no final line feed.
void write_json_indented(std::string& out, const JsonValue& v);

}  // namespace json
