// Stand-ins for the template operations until they are built: each fails
// with a plain message. Remove an entry when its operation lands.

#include "template/identity.h"
#include "template/manifest.h"
#include "template/render.h"
#include "template/variables.h"

namespace templates {

namespace {
const char kNotBuilt[] = "this operation is not built yet";
}

text::Result<TemplateManifest> parse_template_manifest(std::string_view) { return text::unexpected(kNotBuilt); }
text::Result<host::RecipeFiles> ensure_identity(host::RecipeFiles, const std::string&,
                                                const std::optional<std::string>&) {
  return text::unexpected(kNotBuilt);
}

}  // namespace templates
