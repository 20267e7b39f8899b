#pragma once
// template.yaml records, their reader and JSON forms, and the JSON readers of
// supplied and resolved variable values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "text/result.h"

namespace templates {

// A resolved value: boolean, signed 64-bit integer or text.
using VariableValue = std::variant<bool, std::int64_t, std::string>;
// Variable name to resolved value, names ascending.
using ResolvedVariables = std::map<std::string, VariableValue>;
// Variable name to supplied text; a name given twice keeps its last value.
using SuppliedValues = std::map<std::string, std::string>;

struct TemplateManifest {
  // Filled in with the manifest records.
};

text::Result<TemplateManifest> parse_template_manifest(std::string_view manifest_yaml);
void write_template_manifest_json(std::string& out, const TemplateManifest& manifest);

// Fail with the JSON reader's message and position (" at line L column C").
text::Result<SuppliedValues> read_supplied_values_json(std::string_view input);
text::Result<ResolvedVariables> read_resolved_variables_json(std::string_view input);
void write_resolved_variables_json(std::string& out, const ResolvedVariables& values);

}  // namespace templates
