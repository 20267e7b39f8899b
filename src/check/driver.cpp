// Stand-in driver until the check steps land.

#include "check/check.h"

namespace check {

host::CheckReport check_recipe(host::RecipeFiles) { return host::CheckReport{}; }

}  // namespace check
