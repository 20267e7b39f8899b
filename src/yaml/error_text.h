#pragma once
// The text form of a reader failure, with its source excerpt
// (render_snippets, snippet_radius).

#include <string>
#include <string_view>

#include "yaml/basics.h"
#include "yaml/options.h"

namespace yaml::detail {

std::string error_text(const Error& error, std::string_view input, const YamlParseOptions& options);

}  // namespace yaml::detail
