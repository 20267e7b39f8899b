#pragma once
// The JSON Schema (draft 2020-12) of one judge definition.

#include <string>

namespace judges {

// The schema document, 2-space indented, no final line feed.
std::string judge_definition_schema();

}  // namespace judges
