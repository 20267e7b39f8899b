// JsonValue as a value type: copies are deep, a move leaves the source
// null, a value can be assigned from inside itself, equality keeps the
// number kinds apart, and a wrong-kind access throws JsonKindError.

#include "json/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <variant>

#include "json/writer.h"

namespace {

using json::JsonArray;
using json::JsonObject;
using json::JsonValue;

std::string dump(const JsonValue& v) {
  std::string out;
  json::write_json(out, v);
  return out;
}

JsonValue sample() {
  return JsonValue(JsonObject{{"list", JsonValue(JsonArray{JsonValue(std::uint64_t{1}), JsonValue("two")})},
                              {"text", JsonValue(std::string(40, 'x'))}});
}

TEST(JsonValue, CopiesAreDeepAndMovesLeaveNull) {
  JsonValue original = sample();
  JsonValue copy = original;
  copy.as_object()["list"].as_array().push_back(JsonValue(true));
  copy.as_object()["text"].as_string() = "changed";
  EXPECT_EQ(dump(original), dump(sample()));
  EXPECT_NE(copy, original);

  JsonValue moved = std::move(original);
  EXPECT_TRUE(original.is_null());  // NOLINT(bugprone-use-after-move): the moved-from state is the point
  EXPECT_EQ(moved, sample());
  copy = std::move(moved);
  EXPECT_TRUE(moved.is_null());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(copy, sample());
}

TEST(JsonValue, TakesAValueFromInsideItself) {
  JsonValue v = sample();
  v = std::move(v.as_object()["list"]);  // an object becomes its own member, an array
  EXPECT_EQ(dump(v), R"([1,"two"])");
  v = std::move(v.as_array()[1]);
  EXPECT_EQ(dump(v), R"("two")");
  JsonValue w = sample();
  w = w.as_object().at("text");  // a copy from inside
  EXPECT_EQ(w.as_string(), std::string(40, 'x'));
}

TEST(JsonValue, EqualityKeepsKindsApart) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    JsonValue a, b;
    bool equal;
  };
  const Row rows[] = {
      {JsonValue(), JsonValue(nullptr), true},
      {JsonValue(std::uint64_t{1}), JsonValue(std::int64_t{1}), false},
      {JsonValue(std::uint64_t{1}), JsonValue(1.0), false},
      {JsonValue(0.0), JsonValue(-0.0), true},
      {JsonValue(nan), JsonValue(nan), false},
      {JsonValue(false), JsonValue(nullptr), false},
      {JsonValue("a"), JsonValue(std::string("a")), true},
      {JsonValue(JsonArray{}), JsonValue(JsonObject{}), false},
      {sample(), sample(), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(dump(row.a) + " vs " + dump(row.b));
    EXPECT_EQ(row.a == row.b, row.equal);
  }
}

TEST(JsonValue, WrongKindThrows) {
  const JsonValue number(std::uint64_t{7});
  EXPECT_THROW((void)number.as_string(), json::JsonKindError);
  EXPECT_THROW((void)number.as_signed(), json::JsonKindError);
  EXPECT_THROW((void)JsonValue().as_object(), json::JsonKindError);
  EXPECT_EQ(number.as_double(), 7.0);
  // Callers that catch what the accessors threw before, and the host's fault
  // text, see the same exception as then.
  EXPECT_THROW((void)JsonValue(true).as_array(), std::bad_variant_access);
  try {
    (void)number.as_bool();
    ADD_FAILURE() << "as_bool on a number did not throw";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), std::bad_variant_access().what());
  }
}

}  // namespace
