#pragma once
// JsonValue: the untyped value tree for JSON and YAML documents. Numbers keep
// their kind (unsigned, signed, floating); object keys are held, and written,
// in ascending byte order.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace json {

class JsonValue;
using JsonArray = std::vector<JsonValue>;

// What becomes of entries that share a key when an object is built whole.
enum class RepeatedKey : std::uint8_t { keep_first, keep_last, refuse };

// JsonObject: the members of an object in one vector, sorted by key in
// ascending byte order, each key once. Lookups search it in halves (a short
// one from the front); one insertion moves the members after it, so readers
// that build an object from a text collect its entries and hand them over
// whole (assign), which sorts them once. Unlike a std::map's, the keys are
// not const: a key changed through an iterator is only for an object about
// to be dropped.
class JsonObject {
 public:
  using value_type = std::pair<std::string, JsonValue>;
  using Entries = std::vector<value_type>;
  using iterator = Entries::iterator;
  using const_iterator = Entries::const_iterator;

  JsonObject() = default;
  // Of repeated keys the first stays, as in a std::map.
  JsonObject(std::initializer_list<value_type> members);

  // Defined below JsonValue, where the members' type is complete.
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  std::size_t size() const;
  bool empty() const;
  void clear();

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const;
  bool contains(std::string_view key) const;
  std::size_t count(std::string_view key) const;
  // The member's value; std::out_of_range when the key is absent.
  const JsonValue& at(std::string_view key) const;

  // Adds the member unless the key is there; the bool tells which.
  std::pair<iterator, bool> emplace(std::string key, JsonValue value);
  std::pair<iterator, bool> insert_or_assign(std::string key, JsonValue value);
  JsonValue& operator[](std::string key);
  std::size_t erase(std::string_view key);

  // Replaces the members with entries in any order, sorted once; the
  // entries are moved from. Under refuse a repeated key leaves the object
  // empty and gives false.
  bool assign(std::span<value_type> entries, RepeatedKey rule);
  bool assign(Entries&& entries, RepeatedKey rule);
  // The members, sorted, for a caller that takes them apart.
  Entries take_members();

  friend bool operator==(const JsonObject& a, const JsonObject& b);

 private:
  iterator lower_bound(std::string_view key);
  Entries members_;
};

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
  const JsonValue* find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const auto& o = as_object();
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
  }

  friend bool operator==(const JsonValue&, const JsonValue&) = default;

 private:
  std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, JsonArray, JsonObject> v_;
};

inline JsonObject::iterator JsonObject::begin() { return members_.begin(); }
inline JsonObject::iterator JsonObject::end() { return members_.end(); }
inline JsonObject::const_iterator JsonObject::begin() const { return members_.begin(); }
inline JsonObject::const_iterator JsonObject::end() const { return members_.end(); }
inline std::size_t JsonObject::size() const { return members_.size(); }
inline bool JsonObject::empty() const { return members_.empty(); }
inline void JsonObject::clear() { members_.clear(); }
inline std::size_t JsonObject::count(std::string_view key) const { return contains(key) ? 1 : 0; }

inline JsonObject::iterator JsonObject::lower_bound(std::string_view key) {
  return std::lower_bound(members_.begin(), members_.end(), key,
                          [](const value_type& m, std::string_view k) { return std::string_view(m.first) < k; });
}

inline JsonObject::iterator JsonObject::find(std::string_view key) {
  // A short object is searched from the front: most keys differ in length,
  // which settles them without comparing bytes.
  if (members_.size() <= 8) {
    for (auto it = members_.begin(); it != members_.end(); ++it) {
      if (it->first.size() == key.size() && std::string_view(it->first) == key) return it;
    }
    return members_.end();
  }
  auto it = lower_bound(key);
  return it != members_.end() && it->first == key ? it : members_.end();
}

inline JsonObject::const_iterator JsonObject::find(std::string_view key) const {
  return const_cast<JsonObject*>(this)->find(key);
}

inline bool JsonObject::contains(std::string_view key) const { return find(key) != end(); }

inline const JsonValue& JsonObject::at(std::string_view key) const {
  auto it = find(key);
  if (it == end()) throw std::out_of_range("JsonObject::at: no such key");
  return it->second;
}

inline std::pair<JsonObject::iterator, bool> JsonObject::emplace(std::string key, JsonValue value) {
  auto it = lower_bound(key);
  if (it != members_.end() && it->first == key) return {it, false};
  return {members_.emplace(it, std::move(key), std::move(value)), true};
}

inline std::pair<JsonObject::iterator, bool> JsonObject::insert_or_assign(std::string key, JsonValue value) {
  auto it = lower_bound(key);
  if (it != members_.end() && it->first == key) {
    it->second = std::move(value);
    return {it, false};
  }
  return {members_.emplace(it, std::move(key), std::move(value)), true};
}

inline JsonValue& JsonObject::operator[](std::string key) { return emplace(std::move(key), JsonValue()).first->second; }

inline std::size_t JsonObject::erase(std::string_view key) {
  auto it = find(key);
  if (it == members_.end()) return 0;
  members_.erase(it);
  return 1;
}

inline JsonObject::Entries JsonObject::take_members() { return std::move(members_); }

inline bool operator==(const JsonObject& a, const JsonObject& b) { return a.members_ == b.members_; }

inline bool JsonObject::assign(Entries&& entries, RepeatedKey rule) {
  return assign(std::span<value_type>(entries), rule);
}

inline JsonObject::JsonObject(std::initializer_list<value_type> members) {
  assign(Entries(members), RepeatedKey::keep_first);
}

}  // namespace json
