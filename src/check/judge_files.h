#pragma once
// The judge files inside a Recipe.

#include <cstdint>

#include "check/context.h"

namespace check {

// Checks every judge file and returns how many there are.
std::uint64_t check_judge_files(CheckContext& ctx);

}  // namespace check
