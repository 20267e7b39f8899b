#pragma once
// A failure of the JSON reader and of the record readers over its scanner:
// the message and where it was found, and the one text made of both.

#include <cstdint>
#include <string>

namespace json {

struct JsonError {
  std::string message;       // e.g. "expected value"
  std::uint64_t line = 0;    // from 1; 0 when unknown
  std::uint64_t column = 0;  // bytes within the line
};

// message + " at line L column C" (the suffix only when the line is known).
std::string json_error_text(const JsonError& e);

}  // namespace json
