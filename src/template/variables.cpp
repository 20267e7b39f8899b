// Resolution: one typed value for every declared variable, in manifest order.
// A default is rendered with the values resolved so far, so it sees only the
// variables declared before it.

#include "template/variables.h"

#include <limits>
#include <string>

#include "template/placeholders.h"

namespace templates {

namespace {

// A boolean counts by its value, an integer when not zero, a text when not
// empty; a name without a value counts as false.
bool is_active(const TemplateVariable& variable, const ResolvedVariables& resolved) {
  if (!variable.when) return true;
  auto found = resolved.find(*variable.when);
  if (found == resolved.end()) return false;
  const VariableValue& value = found->second;
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) return *i != 0;
  return !std::get<std::string>(value).empty();
}

VariableValue zero_value(VariableKind kind) {
  switch (kind) {
    case VariableKind::boolean: return false;
    case VariableKind::integer: return std::int64_t{0};
    case VariableKind::string:
    case VariableKind::choice: break;
  }
  return std::string();
}

// An optional sign and one or more decimal digits, leading zeros allowed,
// within the signed 64-bit range.
std::optional<std::int64_t> parse_integer(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  // Accumulate the magnitude as unsigned so that the most negative value fits.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  std::uint64_t magnitude = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  return magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                               : -static_cast<std::int64_t>(magnitude);
}

std::string quoted_for(std::string_view value, std::string_view what, std::string_view name) {
  std::string message = "'";
  message.append(value);
  message += "' is not ";
  message.append(what);
  message += " for '";
  message.append(name);
  message += "'";
  return message;
}

text::Result<VariableValue> convert(const TemplateVariable& variable, std::string value) {
  switch (variable.type) {
    case VariableKind::string: return VariableValue(std::move(value));
    case VariableKind::boolean:
      if (value.empty() || value == "0" || value == "no" || value == "false" || value == "False") return false;
      if (value == "1" || value == "yes" || value == "true" || value == "True") return true;
      return text::unexpected(quoted_for(value, "a boolean", variable.name));
    case VariableKind::integer:
      if (auto number = parse_integer(value)) return VariableValue(*number);
      return text::unexpected(quoted_for(value, "an integer", variable.name));
    case VariableKind::choice:
      for (const auto& choice : variable.choices) {
        if (choice == value) return VariableValue(std::move(value));
      }
      break;
  }
  std::string message = quoted_for(value, "one of the choices", variable.name) + ": ";
  for (std::size_t i = 0; i < variable.choices.size(); ++i) {
    if (i > 0) message += ", ";
    message += variable.choices[i];
  }
  return text::unexpected(std::move(message));
}

}  // namespace

text::Result<ResolvedVariables> resolve_variables(const TemplateManifest& manifest, const SuppliedValues& supplied,
                                                  std::size_t max_placeholder_output) {
  PlaceholderBudget budget{max_placeholder_output};
  ResolvedVariables resolved;
  for (const auto& variable : manifest.variables) {
    const bool active = is_active(variable, resolved);
    std::string value;
    if (auto given = supplied.find(variable.name); given != supplied.end()) {
      // A supplied value is taken and converted even for an inactive variable.
      value = given->second;
    } else if (variable.default_value) {
      auto rendered = render_placeholders(*variable.default_value, resolved, budget);
      if (!rendered) return text::unexpected(std::move(rendered.error()));
      value = std::move(*rendered);
    } else if (active) {
      return text::unexpected("'" + variable.name + "' has no value and no default");
    } else {
      resolved.insert_or_assign(variable.name, zero_value(variable.type));
      continue;
    }
    auto converted = convert(variable, std::move(value));
    if (!converted) return text::unexpected(std::move(converted.error()));
    resolved.insert_or_assign(variable.name, std::move(*converted));
  }

  // Every declared variable now has a value, so the resolved map tells
  // declared names from undeclared ones.
  for (const auto& entry : supplied) {
    if (!resolved.contains(entry.first)) {
      return text::unexpected("'" + entry.first + "' is not declared by template.yaml");
    }
  }
  return resolved;
}

}  // namespace templates
