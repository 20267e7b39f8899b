#pragma once
// Placeholders: "{{ name }}" or "{{ name | json }}" inside a text, replaced by
// resolved values, and the snippet by which messages quote a text.

#include <cstddef>
#include <string>
#include <string_view>

#include "template/manifest.h"
#include "text/result.h"

namespace templates {

// The bytes that replacements may add up to in one resolve or render call.
// Literal text costs nothing, since it is never longer than the input; it is
// the replacements that multiply: a default that repeats the one before it
// twice doubles with every variable, and a file can name a large value many
// times. Real templates substitute kilobytes; 16 MiB also keeps a render's
// result JSON, where a control byte takes six bytes, far from exhausting
// memory.
inline constexpr std::size_t kMaxPlaceholderOutput = std::size_t{16} << 20;

// One call's draw on that limit: every text rendered for a resolve or a
// render takes from the same budget.
struct PlaceholderBudget {
  std::size_t limit = kMaxPlaceholderOutput;
  std::size_t used = 0;
};

// "true"/"false", the decimal integer, or the text itself.
std::string variable_value_text(const VariableValue& value);

// The first line of the text, at most 60 characters and an ellipsis
// (U+2026) when longer, between single quotes.
std::string quote_snippet(std::string_view text);

// Replaces every placeholder; replacements are not scanned again. The first
// form has a whole budget to itself.
text::Result<std::string> render_placeholders(std::string_view text, const ResolvedVariables& values);
text::Result<std::string> render_placeholders(std::string_view text, const ResolvedVariables& values,
                                              PlaceholderBudget& budget);

}  // namespace templates
