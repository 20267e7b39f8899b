#pragma once
// The judge files inside a Recipe: every YAML file directly inside judges/,
// read as an untyped value so that one file can yield many findings.

#include <cstdint>
#include <string>
#include <vector>

#include "check/context.h"

namespace check {

// Checks every judge file and returns how many there are.
std::uint64_t check_judge_files(CheckContext& ctx);

// The judge files, ascending.
std::vector<std::string> judge_file_paths(const CheckContext& ctx);

}  // namespace check
