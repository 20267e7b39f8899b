#pragma once
// Resolution of supplied values against the declared variables.

#include "template/manifest.h"

namespace templates {

text::Result<ResolvedVariables> resolve_variables(const TemplateManifest& manifest, const SuppliedValues& supplied);

}  // namespace templates
