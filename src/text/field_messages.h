#pragma once
// The failures every record reader words alike, whatever it reads (the
// boundary records from JSON, judge and template files from YAML): a field
// given twice, and a field that must be given and is not. The field's name
// stands between backticks.

#include <string>
#include <string_view>

namespace text {

inline std::string duplicate_field_message(std::string_view field) {
  return "duplicate field `" + std::string(field) + "`";
}
inline std::string missing_field_message(std::string_view field) {
  return "missing field `" + std::string(field) + "`";
}

}  // namespace text
