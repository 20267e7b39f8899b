#pragma once
// The recipe check: a snapshot in, a report out. It never fails; every
// problem of the Recipe is a diagnostic of the report.

#include "host/records.h"

namespace check {

// Takes the snapshot by value so that it is freed before the call returns.
host::CheckReport check_recipe(host::RecipeFiles snapshot);

}  // namespace check
