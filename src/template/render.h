#pragma once
// Rendering a template repository snapshot into a Recipe snapshot.

#include <cstddef>

#include "records/records.h"
#include "template/manifest.h"
#include "template/placeholders.h"

namespace templates {

// Paths and contents share one budget of max_placeholder_output bytes of
// replacements.
text::Result<records::RecipeFiles> render_template(records::RecipeFiles snapshot, ResolvedVariables values,
                                                   std::size_t max_placeholder_output = kMaxPlaceholderOutput);

}  // namespace templates
