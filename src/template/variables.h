#pragma once
// Resolution of supplied values against the declared variables.

#include <cstddef>

#include "template/manifest.h"
#include "template/placeholders.h"

namespace templates {

// The defaults share one budget of max_placeholder_output bytes of
// replacements.
text::Result<ResolvedVariables> resolve_variables(const TemplateManifest& manifest, const SuppliedValues& supplied,
                                                  std::size_t max_placeholder_output = kMaxPlaceholderOutput);

}  // namespace templates
