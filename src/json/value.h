#pragma once
// JsonValue: the untyped value tree for JSON and YAML documents. Numbers keep
// their kind (unsigned, signed, floating); object keys are held, and written,
// in ascending byte order.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace json {

class JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue>;

enum class JsonKind : std::uint8_t { null, boolean, unsigned_integer, signed_integer, floating, string, array, object };

class JsonValue {
 public:
  JsonValue() = default;
  JsonValue(std::nullptr_t) {}
  JsonValue(bool b) : v_(b) {}
  JsonValue(std::uint64_t u) : v_(u) {}
  JsonValue(std::int64_t i) : v_(i) {}
  JsonValue(double d) : v_(d) {}
  JsonValue(std::string s) : v_(std::move(s)) {}
  JsonValue(const char* s) : v_(std::string(s)) {}
  JsonValue(JsonArray a) : v_(std::move(a)) {}
  JsonValue(JsonObject o) : v_(std::move(o)) {}

  JsonKind kind() const { return static_cast<JsonKind>(v_.index()); }
  bool is_null() const { return kind() == JsonKind::null; }
  bool is_bool() const { return kind() == JsonKind::boolean; }
  bool is_string() const { return kind() == JsonKind::string; }
  bool is_array() const { return kind() == JsonKind::array; }
  bool is_object() const { return kind() == JsonKind::object; }
  // Any of the three number kinds.
  bool is_number() const {
    auto k = kind();
    return k == JsonKind::unsigned_integer || k == JsonKind::signed_integer || k == JsonKind::floating;
  }

  bool as_bool() const { return std::get<bool>(v_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(v_); }
  std::int64_t as_signed() const { return std::get<std::int64_t>(v_); }
  double as_floating() const { return std::get<double>(v_); }
  // The number as a double, whatever its kind.
  double as_double() const {
    switch (kind()) {
      case JsonKind::unsigned_integer: return static_cast<double>(as_unsigned());
      case JsonKind::signed_integer: return static_cast<double>(as_signed());
      default: return as_floating();
    }
  }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  std::string& as_string() { return std::get<std::string>(v_); }
  const JsonArray& as_array() const { return std::get<JsonArray>(v_); }
  JsonArray& as_array() { return std::get<JsonArray>(v_); }
  const JsonObject& as_object() const { return std::get<JsonObject>(v_); }
  JsonObject& as_object() { return std::get<JsonObject>(v_); }

  // Member lookup; nullptr when this is no object or the key is absent.
  const JsonValue* find(const std::string& key) const {
    if (!is_object()) return nullptr;
    const auto& o = as_object();
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
  }

  friend bool operator==(const JsonValue&, const JsonValue&) = default;

 private:
  std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, JsonArray, JsonObject> v_;
};

}  // namespace json
