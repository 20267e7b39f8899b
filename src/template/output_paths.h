#pragma once
// The rule every path of a rendered Recipe meets so that it can be written on
// any common file system, and the check of a whole snapshot against it.

#include <string_view>

#include "records/records.h"
#include "text/result.h"

namespace templates {

// Fails with "invalid output path '{}'" (the path as given).
text::Result<void> check_output_path(std::string_view path);

// Every file and directory path meets the rule, no two files share a path, and
// no file path is also a declared directory or an ancestor of another path.
text::Result<void> check_output_paths(const records::RecipeFiles& snapshot);

}  // namespace templates
