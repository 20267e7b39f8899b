#pragma once
// JsonValue: the untyped value tree for JSON and YAML documents. Numbers keep
// their kind (unsigned, signed, floating); object keys are held, and written,
// in ascending byte order.

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <new>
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

// ~JsonValue calls destroy() only from JsonKind::string on: the kinds that
// own storage come last, after every scalar kind.
static_assert(JsonKind::null < JsonKind::string && JsonKind::boolean < JsonKind::string &&
              JsonKind::unsigned_integer < JsonKind::string && JsonKind::signed_integer < JsonKind::string &&
              JsonKind::floating < JsonKind::string && JsonKind::string < JsonKind::array &&
              JsonKind::array < JsonKind::object);

// What the accessors (as_bool, as_string, ...) throw for a value of another
// kind. It derives from std::bad_variant_access, which they threw while
// JsonValue was a std::variant, so a caller catching that still catches it,
// and its text is the same.
class JsonKindError : public std::bad_variant_access {
 public:
  JsonKindError() noexcept = default;
};

// A tagged union rather than a std::variant: a move takes the value with a
// switch the compiler sees and leaves the source null, so that the source's
// destruction, like a scalar's, is one test of the kind. Trees are built by
// moving values and members up, and dropped whole.
class JsonValue {
 public:
  JsonValue() noexcept {}
  JsonValue(std::nullptr_t) noexcept {}
  JsonValue(bool b) noexcept : kind_(JsonKind::boolean) { boolean_ = b; }
  JsonValue(std::uint64_t u) noexcept : kind_(JsonKind::unsigned_integer) { unsigned_ = u; }
  JsonValue(std::int64_t i) noexcept : kind_(JsonKind::signed_integer) { signed_ = i; }
  JsonValue(double d) noexcept : kind_(JsonKind::floating) { floating_ = d; }
  JsonValue(std::string s) noexcept : kind_(JsonKind::string) { new (&string_) std::string(std::move(s)); }
  JsonValue(const char* s) : JsonValue(std::string(s)) {}
  JsonValue(JsonArray a) noexcept : kind_(JsonKind::array) { new (&array_) JsonArray(std::move(a)); }
  JsonValue(JsonObject o) noexcept : kind_(JsonKind::object) { new (&object_) JsonObject(std::move(o)); }

  JsonValue(const JsonValue& other);
  JsonValue(JsonValue&& other) noexcept { take(other); }
  JsonValue& operator=(const JsonValue& other) {
    if (this != &other) *this = JsonValue(other);
    return *this;
  }
  // The old value stays alive until the new one is in, so other may lie
  // inside it.
  JsonValue& operator=(JsonValue&& other) noexcept {
    if (this != &other) {
      JsonValue old(std::move(*this));
      take(other);
    }
    return *this;
  }
  ~JsonValue() {
    if (kind_ >= JsonKind::string) destroy();
  }

  JsonKind kind() const { return kind_; }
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

  // Each throws JsonKindError for a value of another kind.
  bool as_bool() const { return expect(JsonKind::boolean).boolean_; }
  std::uint64_t as_unsigned() const { return expect(JsonKind::unsigned_integer).unsigned_; }
  std::int64_t as_signed() const { return expect(JsonKind::signed_integer).signed_; }
  double as_floating() const { return expect(JsonKind::floating).floating_; }
  // The number as a double, whatever its kind.
  double as_double() const {
    switch (kind()) {
      case JsonKind::unsigned_integer: return static_cast<double>(as_unsigned());
      case JsonKind::signed_integer: return static_cast<double>(as_signed());
      default: return as_floating();
    }
  }
  const std::string& as_string() const { return expect(JsonKind::string).string_; }
  std::string& as_string() { return expect(JsonKind::string).string_; }
  const JsonArray& as_array() const { return expect(JsonKind::array).array_; }
  JsonArray& as_array() { return expect(JsonKind::array).array_; }
  const JsonObject& as_object() const { return expect(JsonKind::object).object_; }
  JsonObject& as_object() { return expect(JsonKind::object).object_; }

  // Member lookup; nullptr when this is no object or the key is absent.
  const JsonValue* find(std::string_view key) const {
    if (!is_object()) return nullptr;
    const auto& o = as_object();
    auto it = o.find(key);
    return it == o.end() ? nullptr : &it->second;
  }

  // Same kind and equal values, numbers compared as their kind compares
  // (so 0.0 equals -0.0, and NaN equals nothing).
  friend bool operator==(const JsonValue& a, const JsonValue& b);

 private:
  const JsonValue& expect(JsonKind k) const {
    if (kind_ != k) [[unlikely]]
      throw JsonKindError();
    return *this;
  }
  JsonValue& expect(JsonKind k) {
    if (kind_ != k) [[unlikely]]
      throw JsonKindError();
    return *this;
  }
  // Moves other's value into this, which holds none, and leaves other null.
  void take(JsonValue& other) noexcept;
  void destroy() noexcept;

  JsonKind kind_ = JsonKind::null;
  union {
    bool boolean_;
    std::uint64_t unsigned_;
    std::int64_t signed_;
    double floating_;
    std::string string_;
    JsonArray array_;
    JsonObject object_;
  };
};

inline void JsonValue::take(JsonValue& other) noexcept {
  switch (other.kind_) {
    case JsonKind::null: break;
    case JsonKind::boolean: boolean_ = other.boolean_; break;
    case JsonKind::unsigned_integer: unsigned_ = other.unsigned_; break;
    case JsonKind::signed_integer: signed_ = other.signed_; break;
    case JsonKind::floating: floating_ = other.floating_; break;
    case JsonKind::string:
      new (&string_) std::string(std::move(other.string_));
      other.string_.~basic_string();
      break;
    case JsonKind::array:
      new (&array_) JsonArray(std::move(other.array_));
      other.array_.~JsonArray();
      break;
    case JsonKind::object:
      new (&object_) JsonObject(std::move(other.object_));
      other.object_.~JsonObject();
      break;
  }
  kind_ = other.kind_;
  other.kind_ = JsonKind::null;
}

inline void JsonValue::destroy() noexcept {
  switch (kind_) {
    case JsonKind::string: string_.~basic_string(); break;
    case JsonKind::array: array_.~JsonArray(); break;
    case JsonKind::object: object_.~JsonObject(); break;
    default: break;
  }
}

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
  // which settles them without comparing bytes (== tests the sizes first).
  // A loop rather than std::find_if, whose unrolled form GCC then leaves out
  // of line: 0.6% more instructions on the 500-agent check of
  // bench/agents_bench.py, measured with callgrind.
  if (members_.size() <= 8) {
    for (auto it = members_.begin(); it != members_.end(); ++it) {
      if (it->first == key) return it;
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
