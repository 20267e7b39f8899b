#pragma once
// Placeholders: "{{ name }}" or "{{ name | json }}" inside a text, replaced by
// resolved values, and the snippet by which messages quote a text.

#include <string>
#include <string_view>

#include "template/manifest.h"
#include "text/result.h"

namespace templates {

// "true"/"false", the decimal integer, or the text itself.
std::string variable_value_text(const VariableValue& value);

// The first line of the text, at most 60 characters and "…" when longer,
// between single quotes.
std::string quote_snippet(std::string_view text);

// Replaces every placeholder; replacements are not scanned again.
text::Result<std::string> render_placeholders(std::string_view text, const ResolvedVariables& values);

}  // namespace templates
