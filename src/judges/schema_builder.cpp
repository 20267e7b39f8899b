// The schema builder's rules: a record is an object schema that refuses
// unlisted properties; a field is required when it is neither optional nor
// has a default; an optional field adds "null" to its type, or, being a
// reference without a type, becomes an anyOf of the reference and null.

#include "judges/schema_builder.h"

namespace judges::schema {

namespace {

constexpr const char* kMetaSchema = "https://json-schema.org/draft/2020-12/schema";
constexpr const char* kDefinitionsPath = "/$defs";

// Returns the bare type name for a required field, or the pair [type, "null"] for an optional one;
// for example, an optional text gets ["string","null"].
json::JsonValue with_null(const char* type, bool optional) {
  if (!optional) return json::JsonValue(type);
  return json::JsonValue(json::JsonArray{json::JsonValue(type), json::JsonValue("null")});
}

json::JsonObject field_schema(const FieldDescription& field) {
  const FieldSchema& s = field.schema;
  json::JsonObject out;
  switch (s.kind) {
    case FieldKind::text:
      out["type"] = with_null("string", field.optional);
      if (s.min_length) out["minLength"] = json::JsonValue(*s.min_length);
      if (s.max_length) out["maxLength"] = json::JsonValue(*s.max_length);
      break;
    case FieldKind::unsigned_integer:
      out["type"] = with_null("integer", field.optional);
      out["format"] = "uint64";
      // Unsigned integers always carry a lower bound: 0 unless the field gives its own minimum.
      out["minimum"] = s.minimum.value_or(json::JsonValue(std::uint64_t{0}));
      if (s.maximum) out["maximum"] = *s.maximum;
      break;
    case FieldKind::floating:
      out["type"] = with_null("number", field.optional);
      out["format"] = "double";
      if (s.minimum) out["minimum"] = *s.minimum;
      if (s.maximum) out["maximum"] = *s.maximum;
      break;
    case FieldKind::reference: {
      // A reference has no "type" to add null to, so an optional one becomes an anyOf of the $ref
      // object and {"type":"null"}.
      json::JsonObject ref{{"$ref", json::JsonValue(SchemaBuilder::reference_to(s.reference))}};
      if (!field.optional) {
        out = std::move(ref);
        break;
      }
      json::JsonObject null_type{{"type", json::JsonValue("null")}};
      out["anyOf"] = json::JsonArray{json::JsonValue(std::move(ref)), json::JsonValue(std::move(null_type))};
      break;
    }
    // The given schema is copied as it stands, but pattern, default and description below are
    // still set on it and replace any such keys it holds.
    case FieldKind::in_place: out = s.in_place; break;
  }
  // These three keys apply after the switch, so they are added for every kind, including
  // references.
  if (s.pattern) out["pattern"] = *s.pattern;
  if (field.default_value) out["default"] = *field.default_value;
  if (!field.description.empty()) out["description"] = field.description;
  return out;
}

json::JsonObject record_schema(const RecordDescription& record) {
  json::JsonObject properties;
  json::JsonArray required;
  for (const FieldDescription& field : record.fields) {
    properties[field.name] = field_schema(field);
    // A field with a default counts as not required, even when it is not optional.
    if (!field.optional && !field.default_value) required.emplace_back(field.name);
  }
  json::JsonObject out;
  out["additionalProperties"] = false;
  if (!record.description.empty()) out["description"] = record.description;
  out["properties"] = std::move(properties);
  // An empty "required" list is left out rather than written as [].
  if (!required.empty()) out["required"] = std::move(required);
  out["type"] = "object";
  return out;
}

}  // namespace

std::string SchemaBuilder::reference_to(const std::string& name) {
  // For example, "Judge" gives "#/$defs/Judge".
  return std::string("#") + kDefinitionsPath + "/" + name;
}

// Defining a name a second time replaces its earlier schema.
void SchemaBuilder::define(const RecordDescription& record) { definitions_[record.name] = record_schema(record); }

json::JsonValue SchemaBuilder::root(const RecordDescription& record) const {
  json::JsonObject out = record_schema(record);
  out["title"] = record.name;
  out["$schema"] = kMetaSchema;
  // The root copies the definitions held at this call, so each nested record must be defined
  // before root is called.
  if (!definitions_.empty()) out["$defs"] = definitions_;
  return json::JsonValue(std::move(out));
}

}  // namespace judges::schema
