// The judge rules shared by the strict parse, the schema and the check.

#include "judges/rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string>
#include <vector>

#include "json/reader.h"
#include "judges/schema.h"
#include "url/url.h"

namespace judges {
namespace {

using rules::BaseUrlProblem;

// Copies the views into owned strings so they compare directly with the keys collected from the
// parsed schema.
std::vector<std::string> names(std::span<const std::string_view> keys) { return {keys.begin(), keys.end()}; }

// The schema describes exactly the fields the reader takes, record by record
// (its properties print in byte order, so the sorted lists are compared).
TEST(JudgeRules, SchemaDescribesTheReadersKeys) {
  // The schema text must itself be valid JSON. Its root properties are compared with the described
  // definition fields, and each $defs record with the sorted key list the reader uses for that
  // record.
  auto schema = json::read_json_value(judge_definition_schema());
  ASSERT_TRUE(schema);
  // Collects the property names in the order the parsed object holds them, which the test expects
  // to be byte order.
  auto properties_of = [](const json::JsonValue& record) {
    std::vector<std::string> out;
    for (const auto& [key, value] : record.find("properties")->as_object()) out.push_back(key);
    return out;
  };
  const json::JsonObject& defs = schema->find("$defs")->as_object();
  EXPECT_EQ(properties_of(*schema), names(rules::sorted(rules::kDefinitionFields)));
  EXPECT_EQ(properties_of(defs.at("JudgeLlmConfig")), names(rules::kLlmKeysSorted));
  EXPECT_EQ(properties_of(defs.at("JudgeLlmRequest")), names(rules::kRequestKeysSorted));
  EXPECT_EQ(properties_of(defs.at("JudgeLlmTransport")), names(rules::kTransportKeysSorted));
  EXPECT_EQ(properties_of(defs.at("JudgeLlmLocal")), names(rules::kLocalKeysSorted));
  // The older key `judge` is read but not described.
  EXPECT_EQ(names(rules::kDefinitionKeysSorted),
            (std::vector<std::string>{"description", "instructions", "judge", "llm", "name", "on"}));
}

TEST(JudgeRules, BaseUrlProblemIsTheFirstRuleBroken) {
  const struct {
    const char* url;
    BaseUrlProblem problem;
  } cases[] = {
      {"https://api.example.com/v1", BaseUrlProblem::none},
      {"http://localhost:8080/v1", BaseUrlProblem::none},
      {"http://LOCALHOST", BaseUrlProblem::none},
      {"http://127.0.0.1", BaseUrlProblem::none},
      {"http://0x7f.0.0.1", BaseUrlProblem::none},
      {"http://[::1]:11434", BaseUrlProblem::none},
      {"http://example.com", BaseUrlProblem::http_off_loopback},
      {"http://localhost.", BaseUrlProblem::http_off_loopback},
      {"http://127.0.0.2", BaseUrlProblem::http_off_loopback},
      {"http://[::2]", BaseUrlProblem::http_off_loopback},
      {"ftp://localhost", BaseUrlProblem::not_http_with_host},
      {"mailto:someone@example.com", BaseUrlProblem::not_http_with_host},
      {"file:///models", BaseUrlProblem::not_http_with_host},
      {"https://user@example.com", BaseUrlProblem::credentials},
      {"https://:secret@example.com", BaseUrlProblem::credentials},
      {"http://user@example.com/?q", BaseUrlProblem::credentials},
      {"https://example.com/?", BaseUrlProblem::query_or_fragment},
      {"https://example.com/#", BaseUrlProblem::query_or_fragment},
      {"http://example.com/?q", BaseUrlProblem::query_or_fragment},
  };
  for (const auto& c : cases) {
    auto parsed = url::parse_url(c.url);
    ASSERT_TRUE(parsed) << c.url;
    EXPECT_EQ(rules::base_url_problem(*parsed), c.problem) << c.url;
  }
}

// Boundary checks: providers allow up to 64 lowercase letters, digits and hyphens; models need 1
// to 255 characters with no leading space or trailing U+00A0. max_tokens runs from 1 to 131072
// inclusive. Temperature accepts 2.0 but rejects negatives and NaN.
TEST(JudgeRules, WordTests) {
  EXPECT_TRUE(rules::is_provider("open-ai2"));
  EXPECT_TRUE(rules::is_provider(std::string(64, 'a')));
  EXPECT_FALSE(rules::is_provider(std::string(65, 'a')));
  EXPECT_FALSE(rules::is_provider("OpenAI"));
  EXPECT_TRUE(rules::is_reasoning_effort("very-high"));
  EXPECT_FALSE(rules::is_reasoning_effort("level2"));

  EXPECT_TRUE(rules::is_model("gpt x"));
  EXPECT_TRUE(rules::is_model(std::string(255, 'm')));
  EXPECT_FALSE(rules::is_model(std::string(256, 'm')));
  EXPECT_FALSE(rules::is_model(""));
  EXPECT_FALSE(rules::is_model(" model"));
  EXPECT_FALSE(rules::is_model("model\xC2\xA0"));  // U+00A0 at the end

  EXPECT_TRUE(rules::kMaxTokens.contains(1));
  EXPECT_TRUE(rules::kMaxTokens.contains(131072));
  EXPECT_FALSE(rules::kMaxTokens.contains(0));
  EXPECT_FALSE(rules::kMaxTokens.contains(131073));
  EXPECT_TRUE(rules::is_temperature(2.0));
  EXPECT_FALSE(rules::is_temperature(-0.5));
  EXPECT_FALSE(rules::is_temperature(std::numeric_limits<double>::quiet_NaN()));
}

}  // namespace
}  // namespace judges
