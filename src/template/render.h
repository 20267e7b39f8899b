#pragma once
// Rendering a template repository snapshot into a Recipe snapshot.

#include "host/records.h"
#include "template/manifest.h"

namespace templates {

text::Result<host::RecipeFiles> render_template(host::RecipeFiles snapshot, ResolvedVariables values);

}  // namespace templates
