// Stand-ins for the template operations until they are built: each fails
// with a plain message. Remove an entry when its operation lands.

#include "template/manifest.h"
#include "template/render.h"
#include "template/variables.h"

namespace templates {

namespace {
const char kNotBuilt[] = "this operation is not built yet";
}


}  // namespace templates
