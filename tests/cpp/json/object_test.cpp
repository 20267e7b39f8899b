// JsonObject: members kept in ascending byte order with each key once,
// whether they come one at a time or whole through assign, and the rule
// for repeated keys in the latter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/value.h"
#include "json/writer.h"

namespace {

using json::JsonObject;
using json::JsonValue;
using json::RepeatedKey;

std::string dump(const JsonObject& object) {
  std::string out;
  json::write_json(out, JsonValue(object));
  return out;
}

// Entries "k<key>" -> index in the order given.
JsonObject::Entries entries(const std::vector<std::string>& keys) {
  JsonObject::Entries out;
  for (std::size_t i = 0; i < keys.size(); ++i) out.emplace_back(keys[i], JsonValue(std::uint64_t{i}));
  return out;
}

TEST(JsonObject, AssignSortsAndSettlesRepeatedKeys) {
  struct Row {
    std::vector<std::string> keys;
    RepeatedKey rule;
    std::string expected;  // "refused" when assign gives false
  };
  const Row rows[] = {
      {{}, RepeatedKey::refuse, "{}"},
      {{"a", "b", "c"}, RepeatedKey::refuse, R"({"a":0,"b":1,"c":2})"},
      {{"c", "a", "b"}, RepeatedKey::refuse, R"({"a":1,"b":2,"c":0})"},
      {{"b", "a", "b"}, RepeatedKey::keep_first, R"({"a":1,"b":0})"},
      {{"b", "a", "b"}, RepeatedKey::keep_last, R"({"a":1,"b":2})"},
      {{"b", "a", "b"}, RepeatedKey::refuse, "refused"},
      // Byte order: upper case before lower, the empty key first, bytes from
      // 0x80 up after every ASCII byte.
      {{"\xC3\xA9", "b", "B", "", "a"}, RepeatedKey::refuse, "{\"\":3,\"B\":2,\"a\":4,\"b\":1,\"\xC3\xA9\":0}"},
      // Keys compared eight bytes at a time: a difference in the first or a
      // later word, in its first or last byte, a byte from 0x80 up, and a
      // key that is the start of another.
      {{"abcdefgh-x", "abcdefgh", "abcdefgi", "abcdefg\xC3", "bbcdefgh", "abcdefgh-abcdefgz", "abcdefgh-abcdefga"},
       RepeatedKey::refuse,
       "{\"abcdefgh\":1,\"abcdefgh-abcdefga\":6,\"abcdefgh-abcdefgz\":5,\"abcdefgh-x\":0,\"abcdefgi\":2,"
       "\"abcdefg\xC3\":3,\"bbcdefgh\":4}"},
      {{"abcdefgh-x", "abcdefgh-x", "abcdefgh"}, RepeatedKey::keep_last, R"({"abcdefgh":2,"abcdefgh-x":1})"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    JsonObject object;
    const bool ok = object.assign(entries(row.keys), row.rule);
    EXPECT_EQ(ok ? dump(object) : "refused", row.expected);
    if (!ok) {
      EXPECT_TRUE(object.empty());
    }
  }
}

// Past the short insertion sort the same rules hold: a long object in
// falling order with every key given three times.
TEST(JsonObject, AssignKeepsTheRuleOnLongObjects) {
  std::vector<std::string> keys;
  for (int round = 0; round < 3; ++round) {
    for (int k = 199; k >= 0; --k) keys.push_back("key-" + std::to_string(1000 + k));
  }
  for (RepeatedKey rule : {RepeatedKey::keep_first, RepeatedKey::keep_last}) {
    JsonObject object;
    ASSERT_TRUE(object.assign(entries(keys), rule));
    ASSERT_EQ(object.size(), 200u);
    std::string previous;
    for (const auto& [key, value] : object) {
      EXPECT_LT(previous, key);
      previous = key;
      // key-1000 is last of each round: index 199, 399 or 599.
      const std::uint64_t k = std::stoul(key.substr(4)) - 1000;
      EXPECT_EQ(value.as_unsigned(), (rule == RepeatedKey::keep_first ? 0 : 400) + 199 - k) << key;
    }
  }
  JsonObject refused;
  EXPECT_FALSE(refused.assign(entries(keys), RepeatedKey::refuse));
}

TEST(JsonObject, OneMemberAtATime) {
  JsonObject object{{"b", JsonValue(true)}, {"a", JsonValue(nullptr)}, {"b", JsonValue(false)}};
  EXPECT_EQ(dump(object), R"({"a":null,"b":true})");  // of repeated keys the first stays

  EXPECT_FALSE(object.emplace("a", JsonValue("x")).second);
  EXPECT_TRUE(object.emplace("c", JsonValue("x")).second);
  EXPECT_FALSE(object.insert_or_assign("b", JsonValue(std::uint64_t{7})).second);
  object["0"] = JsonValue(std::int64_t{-1});
  EXPECT_EQ(dump(object), R"({"0":-1,"a":null,"b":7,"c":"x"})");

  EXPECT_EQ(object.erase("a"), 1u);
  EXPECT_EQ(object.erase("a"), 0u);
  EXPECT_TRUE(object.contains("c"));
  EXPECT_FALSE(object.contains("a"));
  EXPECT_EQ(object.find("zz"), object.end());
  EXPECT_EQ(object.at("b").as_unsigned(), 7u);
  EXPECT_THROW(object.at("a"), std::out_of_range);
  EXPECT_EQ(dump(object), R"({"0":-1,"b":7,"c":"x"})");

  JsonObject same{{"c", JsonValue("x")}, {"b", JsonValue(std::uint64_t{7})}, {"0", JsonValue(std::int64_t{-1})}};
  EXPECT_EQ(object, same);
}

}  // namespace
