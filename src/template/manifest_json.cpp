// The JSON forms of the template records: the compact writers of the
// manifest, its variables and resolved values, and the readers of supplied
// and resolved values.

#include "template/manifest.h"

#include <limits>
#include <string>
#include <variant>

#include "json/scanner.h"
#include "json/writer.h"

namespace templates {

namespace {

void write_optional_string(std::string& out, const std::optional<std::string>& s) {
  if (s) {
    json::write_json_string(out, *s);
  } else {
    out += "null";
  }
}

constexpr std::string_view kNoVariant = "data did not match any variant of untagged enum VariableValue";

// An object from name to value; a name given twice keeps its last value.
template <class Map, class ReadValue>
text::Result<Map> read_map(std::string_view input, ReadValue read_value) {
  json::Scanner sc(input);
  Map map;
  std::string key;
  if (sc.begin_object("a map")) {
    while (sc.next_key(key)) {
      typename Map::mapped_type value;
      if (!read_value(sc, value)) break;
      map.insert_or_assign(key, std::move(value));
    }
    if (sc.end_object()) sc.finish();
  }
  if (sc.failed()) return text::unexpected(json::json_error_text(sc.error()));
  return map;
}

}  // namespace

bool read_variable_value_json(json::Scanner& sc, VariableValue& out) {
  // The value is read whole before it is matched against the forms, so a
  // malformed value reports its own syntax error.
  switch (sc.peek()) {
    case json::Token::boolean: {
      bool b = false;
      if (!sc.read_bool(b)) return false;
      out = b;
      return true;
    }
    case json::Token::string: {
      std::string s;
      if (!sc.read_string(s)) return false;
      out = std::move(s);
      return true;
    }
    case json::Token::number: {
      json::JsonValue number;
      if (!sc.read_number(number, "a number")) return false;
      if (number.kind() == json::JsonKind::signed_integer) {
        out = number.as_signed();
        return true;
      }
      if (number.kind() == json::JsonKind::unsigned_integer &&
          number.as_unsigned() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        out = static_cast<std::int64_t>(number.as_unsigned());
        return true;
      }
      return sc.fail_in_object(kNoVariant);
    }
    default: {
      // The whole value is read, as a value of any form would be, before
      // it is found to match no form: a bad number inside it is reported.
      json::JsonValue ignored;
      if (!sc.read_value(ignored)) return false;
      return sc.fail_in_object(kNoVariant);
    }
  }
}

text::Result<SuppliedValues> read_supplied_values_json(std::string_view input) {
  return read_map<SuppliedValues>(input, [](json::Scanner& sc, std::string& value) { return sc.read_string(value); });
}

text::Result<ResolvedVariables> read_resolved_variables_json(std::string_view input) {
  return read_map<ResolvedVariables>(input, read_variable_value_json);
}

void write_variable_kind_json(std::string& out, VariableKind kind) {
  switch (kind) {
    case VariableKind::string: out += "\"string\""; return;
    case VariableKind::boolean: out += "\"boolean\""; return;
    case VariableKind::integer: out += "\"integer\""; return;
    case VariableKind::choice: out += "\"choice\""; return;
  }
}

void write_template_variable_json(std::string& out, const TemplateVariable& variable) {
  out += "{\"name\":";
  json::write_json_string(out, variable.name);
  out += ",\"type\":";
  write_variable_kind_json(out, variable.type);
  out += ",\"default\":";
  write_optional_string(out, variable.default_value);
  out += ",\"prompt\":";
  write_optional_string(out, variable.prompt);
  out += ",\"choices\":[";
  for (std::size_t i = 0; i < variable.choices.size(); ++i) {
    if (i > 0) out += ',';
    json::write_json_string(out, variable.choices[i]);
  }
  out += "],\"when\":";
  write_optional_string(out, variable.when);
  out += '}';
}

void write_template_manifest_json(std::string& out, const TemplateManifest& manifest) {
  out += "{\"version\":";
  out += std::to_string(manifest.version);
  out += ",\"name\":";
  write_optional_string(out, manifest.name);
  out += ",\"description\":";
  write_optional_string(out, manifest.description);
  out += ",\"variables\":[";
  for (std::size_t i = 0; i < manifest.variables.size(); ++i) {
    if (i > 0) out += ',';
    write_template_variable_json(out, manifest.variables[i]);
  }
  out += "]}";
}

void write_variable_value_json(std::string& out, const VariableValue& value) {
  if (const bool* b = std::get_if<bool>(&value)) {
    out += *b ? "true" : "false";
  } else if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) {
    out += std::to_string(*i);
  } else {
    json::write_json_string(out, std::get<std::string>(value));
  }
}

void write_resolved_variables_json(std::string& out, const ResolvedVariables& values) {
  out += '{';
  bool first = true;
  for (const auto& [name, value] : values) {
    if (!first) out += ',';
    first = false;
    json::write_json_string(out, name);
    out += ':';
    write_variable_value_json(out, value);
  }
  out += '}';
}

}  // namespace templates
