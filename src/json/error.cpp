// The text of a JSON failure.

#include "json/error.h"

namespace json {

std::string json_error_text(const JsonError& e) {
  if (e.line == 0) return e.message;
  return e.message + " at line " + std::to_string(e.line) + " column " + std::to_string(e.column);
}

}  // namespace json
