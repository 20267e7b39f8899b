#pragma once
// The identity rewrite of a rendered Recipe: Runtime manifest, package.json
// and npm lockfile names.

#include <optional>
#include <string>

#include "records/records.h"
#include "text/result.h"

namespace templates {

text::Result<records::RecipeFiles> ensure_identity(records::RecipeFiles snapshot, const std::string& slug,
                                                   const std::optional<std::string>& name);

}  // namespace templates
