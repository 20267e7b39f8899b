#pragma once
// A small JSON Schema (draft 2020-12) builder: records are described field
// by field, nested records are collected under $defs and referenced as
// "#/$defs/<name>", and the result is a JsonValue whose objects hold their
// keys in ascending byte order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"

namespace judges::schema {

enum class FieldKind : std::uint8_t {
  text,              // "string"
  unsigned_integer,  // "integer", format uint64, minimum 0 unless a lower bound is given
  floating,          // "number", format double
  reference,         // a record placed under $defs
  in_place,          // a schema given whole, used as it is (no null is added to it)
};

struct FieldSchema {
  FieldKind kind = FieldKind::text;
  std::string reference;  // reference: the definition's name
  json::JsonObject in_place;
  // Length limits apply to texts only, bounds to numbers only.
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
  std::optional<std::string> pattern;
  std::optional<json::JsonValue> minimum;
  std::optional<json::JsonValue> maximum;
};

struct FieldDescription {
  std::string name;
  FieldSchema schema;
  std::string description;                       // none when empty
  bool optional = false;                         // may be absent or null
  std::optional<json::JsonValue> default_value;  // taken when the field is not given
};

struct RecordDescription {
  std::string name;
  std::vector<FieldDescription> fields;  // in the record's field order
  std::string description;               // none when empty
};

class SchemaBuilder {
 public:
  // Places a record's schema under $defs by its name.
  void define(const RecordDescription& record);
  // The root document: the record's schema with its title, $schema and the
  // definitions collected so far.
  json::JsonValue root(const RecordDescription& record) const;

  static std::string reference_to(const std::string& name);

 private:
  json::JsonObject definitions_;
};

}  // namespace judges::schema
