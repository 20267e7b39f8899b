#pragma once
// template.yaml records, their reader and JSON forms, and the JSON readers of
// supplied and resolved variable values.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "text/result.h"

namespace json {
class Scanner;
}

namespace templates {

// A resolved value: boolean, signed 64-bit integer or text.
using VariableValue = std::variant<bool, std::int64_t, std::string>;
// Variable name to resolved value, names ascending (byte order; looked up by
// string_view as well).
using ResolvedVariables = std::map<std::string, VariableValue, std::less<>>;
// Variable name to supplied text; a name given twice keeps its last value.
using SuppliedValues = std::map<std::string, std::string, std::less<>>;

// Written as the lower-case word of the enumerator.
enum class VariableKind : std::uint8_t { string, boolean, integer, choice };

struct TemplateVariable {
  std::string name;
  VariableKind type = VariableKind::string;
  // The JSON key is "default"; the text may hold placeholders.
  std::optional<std::string> default_value;
  std::optional<std::string> prompt;
  std::vector<std::string> choices;
  // The name of an earlier boolean variable that switches this one on.
  std::optional<std::string> when;
  friend bool operator==(const TemplateVariable&, const TemplateVariable&) = default;
};

struct TemplateManifest {
  std::uint32_t version = 1;
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::vector<TemplateVariable> variables;
  friend bool operator==(const TemplateManifest&, const TemplateManifest&) = default;
};

// Reads template.yaml and checks its declarations; fails with one message.
text::Result<TemplateManifest> parse_template_manifest(std::string_view manifest_yaml);

// Compact JSON; every key is written, absent texts as null.
void write_template_manifest_json(std::string& out, const TemplateManifest& manifest);
void write_template_variable_json(std::string& out, const TemplateVariable& variable);
void write_variable_kind_json(std::string& out, VariableKind kind);
void write_variable_value_json(std::string& out, const VariableValue& value);

// Fail with the JSON reader's message and position (" at line L column C").
text::Result<SuppliedValues> read_supplied_values_json(std::string_view input);
text::Result<ResolvedVariables> read_resolved_variables_json(std::string_view input);
// One value: a boolean, an integer within signed 64 bits, or a string;
// anything else fails with "data did not match any variant of untagged enum
// VariableValue" placed after the value.
bool read_variable_value_json(json::Scanner& scanner, VariableValue& out);
void write_resolved_variables_json(std::string& out, const ResolvedVariables& values);

}  // namespace templates
