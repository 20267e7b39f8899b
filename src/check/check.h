#pragma once
// The recipe check: a snapshot in, a report out. It never fails; every
// problem of the Recipe is a diagnostic of the report.

#include "records/records.h"

namespace check {

// Takes the snapshot by value so that it is freed before the call returns.
records::CheckReport check_recipe(records::RecipeFiles snapshot);

}  // namespace check
