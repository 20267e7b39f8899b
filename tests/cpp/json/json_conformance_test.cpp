// The JSON reader over the public parsing suite: every case that must be
// accepted is, every case that must be refused is, and the cases left to the
// implementation are printed with our choice. An accepted document also
// writes back, compact and indented, to text that reads as the same tree.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "json/reader.h"
#include "json/writer.h"

namespace {

std::string decode_base64(std::string_view in) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : in) {
    int v = value(c);
    if (v < 0) continue;  // padding
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

struct Case {
  std::string id;
  std::string input;
  std::string expect;
};

std::vector<Case> load_cases() {
  std::ifstream file(std::string(RECIPE_CONFORMANCE_DIR) + "/json.json", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  auto doc = json::read_json_value(text.str());
  std::vector<Case> cases;
  if (!doc || !doc->is_array()) return cases;
  for (const auto& entry : doc->as_array()) {
    cases.push_back({entry.find("id")->as_string(), decode_base64(entry.find("input_base64")->as_string()),
                     entry.find("expect")->as_string()});
  }
  return cases;
}

TEST(JsonConformance, ParsingSuite) {
  const auto cases = load_cases();
  ASSERT_FALSE(cases.empty()) << "no cases under " << RECIPE_CONFORMANCE_DIR;
  int accepted = 0, refused = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto r = json::read_json_value(c.input);
    if (c.expect == "accept") {
      ASSERT_TRUE(r.has_value()) << json::json_error_text(r.error());
    } else if (c.expect == "reject") {
      EXPECT_FALSE(r.has_value());
    } else {
      std::cout << "  " << c.id << ": " << (r ? "accepted" : "refused: " + json::json_error_text(r.error())) << "\n";
    }
    if (!r) {
      ++refused;
      continue;
    }
    ++accepted;
    std::string compact, indented;
    json::write_json(compact, *r);
    json::write_json_indented(indented, *r);
    auto again = json::read_json_value(compact);
    ASSERT_TRUE(again.has_value()) << compact;
    EXPECT_EQ(*again, *r) << compact;
    auto again_indented = json::read_json_value(indented);
    ASSERT_TRUE(again_indented.has_value()) << indented;
    EXPECT_EQ(*again_indented, *r);
  }
  std::cout << "  " << cases.size() << " cases: " << accepted << " accepted, " << refused << " refused\n";
}

}  // namespace
