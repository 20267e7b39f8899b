/*
 * Each test reads YAML text with read_judge_definition_yaml and the default YAML options, then
 * compares the JSON that write_judge_definition_json produces, so every expectation checks reading
 * and writing together. The shared helper read_json returns that JSON, or an empty string with the
 * failure message on error. Row tables cover defaults and optional fields, the nested llm records,
 * scalar kinds field by field, the untyped `on` gate, exact failure texts, YAML-layer failures
 * passing through, failure positions and the key-to-field lookups.
 */
#include "judges/reader.h"

#include <gtest/gtest.h>

#include <string>

#include "yaml/options.h"

namespace judges {
namespace {

// An empty result marks a failure. The message is copied only when a target is given. On success
// the target is left as it was, so a caller that reuses one string must rely on the later call
// failing.
std::string read_json(const std::string& input, std::string* error = nullptr) {
  auto d = read_judge_definition_yaml(input, yaml::default_yaml_options());
  if (!d) {
    if (error != nullptr) *error = d.error().message;
    return "";
  }
  std::string out;
  write_judge_definition_json(out, *d);
  return out;
}

// A definition around one llm mapping, written in flow style.
std::string with_llm(const std::string& llm) { return "name: j\nllm: " + llm + "\n"; }

// The written llm member for a definition that gives only `model: m`: provider openai, temperature
// 0.0, and transport 60000, 0 and 5000. It has no surrounding braces, so callers append either "}"
// or "," plus further members.
constexpr const char* kDefaultLlm = R"("llm":{"provider":"openai","model":"m","request":{"temperature":0.0},)"
                                    R"("transport":{"timeout_ms":60000,"max_retries":0,"max_retry_delay_ms":5000}})";

// Absent description and instructions are left out of the JSON. `on` is always written, as null
// when absent. An extra "," is needed after kDefaultLlm here because instructions follows llm.
TEST(ReadJudgeDefinition, DefaultsAndOptionalFields) {
  EXPECT_EQ(read_json("name: j\nllm: {model: m}\ninstructions: grade\n"),
            std::string(R"({"name":"j","on":null,)") + kDefaultLlm + R"(,"instructions":"grade"})");
  // The older key fills the name; a null or empty block text is absent, an
  // empty quoted text is present.
  EXPECT_EQ(read_json("judge: j\nllm: {model: m}\ndescription: ''\ninstructions: |\n"),
            std::string(R"({"name":"j","description":"","on":null,)") + kDefaultLlm + "}");
  // Both `~` and `null` count as absent for the optional texts. An explicit `on: null` is written
  // the same as an absent one.
  EXPECT_EQ(read_json("name: j\nllm: {model: m}\ndescription: ~\ninstructions: null\non: null\n"),
            std::string(R"({"name":"j","on":null,)") + kDefaultLlm + "}");
  // Merged entries are read like any other; the mapping's own entries win.
  EXPECT_EQ(read_json("name: j\nllm:\n  <<: {model: m, provider: p}\n  provider: openai\n"),
            std::string(R"({"name":"j","on":null,)") + kDefaultLlm + "}");
}

// Each row gives one llm mapping and the JSON of the llm record alone. An explicit null for
// request, transport or local reads like an absent one. `model: 4.0` keeps its written text "4.0".
// The provider keeps its surrounding spaces. local is written last, with base_url before
// api_key_env.
TEST(ReadJudgeDefinition, NestedRecords) {
  struct Row {
    const char* llm;
    const char* expected;  // the JSON of the llm record
  };
  const Row rows[] = {
      {"{model: m, request: null, transport: null, local: null}",
       R"({"provider":"openai","model":"m","request":{"temperature":0.0},)"
       R"("transport":{"timeout_ms":60000,"max_retries":0,"max_retry_delay_ms":5000}})"},
      {"{model: m, transport: {max_retries: 3}, request: {max_tokens: 4096, reasoning_effort: low, temperature: 1}}",
       R"({"provider":"openai","model":"m","request":{"temperature":1.0,"max_tokens":4096,"reasoning_effort":"low"},)"
       R"("transport":{"timeout_ms":60000,"max_retries":3,"max_retry_delay_ms":5000}})"},
      {"{provider: ' x ', model: 4.0, local: {api_key_env: K, base_url: u}}",
       R"({"provider":" x ","model":"4.0","request":{"temperature":0.0},)"
       R"("transport":{"timeout_ms":60000,"max_retries":0,"max_retry_delay_ms":5000},)"
       R"("local":{"base_url":"u","api_key_env":"K"}})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.llm);
    std::string json = read_json(with_llm(row.llm));
    auto at = json.find("\"llm\":");
    ASSERT_NE(at, std::string::npos);
    // at + 6 skips `"llm":`. The length drops one more byte, the closing brace of the whole
    // definition, because llm is its last member when there are no instructions. For
    // `{"name":"j","on":null,"llm":{...}}` this leaves exactly `{...}`.
    EXPECT_EQ(json.substr(at + 6, json.size() - at - 7), row.expected);
  }
}

// temperature is always written and falls back to 0.0. max_tokens appears only when given. The
// rows show that underscores, a plus sign, quotes and hex are accepted for unsigned values, while
// integers too big for u64, such as 1e20, and tiny exponents still read as floats. `yes` and
// `0x1F` stay text when the field is a text.
TEST(ReadJudgeDefinition, ScalarsByKind) {
  struct Row {
    const char* request;
    const char* expected;  // the JSON of the request record
  };
  const Row rows[] = {
      // Unsigned: quoted or not, a plus sign, underscores and radix prefixes.
      {"{max_tokens: 4096}", R"({"temperature":0.0,"max_tokens":4096})"},
      {"{max_tokens: +4096}", R"({"temperature":0.0,"max_tokens":4096})"},
      {"{max_tokens: '4096'}", R"({"temperature":0.0,"max_tokens":4096})"},
      {"{max_tokens: ' 4_096 '}", R"({"temperature":0.0,"max_tokens":4096})"},
      {"{max_tokens: 0x1000}", R"({"temperature":0.0,"max_tokens":4096})"},
      {"{max_tokens: 0}", R"({"temperature":0.0,"max_tokens":0})"},
      {"{max_tokens: 18446744073709551615}", R"({"temperature":0.0,"max_tokens":18446744073709551615})"},
      {"{max_tokens: null}", R"({"temperature":0.0})"},
      // Floats: integers, leading and trailing points, quotes, exponents.
      {"{temperature: .5}", R"({"temperature":0.5})"},
      {"{temperature: '0.5'}", R"({"temperature":0.5})"},
      {"{temperature: 1.}", R"({"temperature":1.0})"},
      {"{temperature: 0.7}", R"({"temperature":0.7})"},
      {"{temperature: -0}", R"({"temperature":-0.0})"},
      {"{temperature: 2E-1}", R"({"temperature":0.2})"},
      {"{temperature: 1e-999}", R"({"temperature":0.0})"},
      {"{temperature: 007}", R"({"temperature":7.0})"},
      {"{temperature: 99999999999999999999}", R"({"temperature":1e20})"},
      // The special forms pass the reader (the parse refuses them later).
      {"{temperature: .INF}", R"({"temperature":null})"},
      {"{temperature: -.Inf}", R"({"temperature":null})"},
      {"{temperature: .NaN}", R"({"temperature":null})"},
      // Texts as written.
      {"{reasoning_effort: 0x1F}", R"({"temperature":0.0,"reasoning_effort":"0x1F"})"},
      {"{reasoning_effort: yes}", R"({"temperature":0.0,"reasoning_effort":"yes"})"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.request);
    std::string error;
    // The ASSERT stops a failed row before the substring arithmetic runs on an empty string.
    std::string json = read_json(with_llm(std::string("{model: m, request: ") + row.request + "}"), &error);
    ASSERT_EQ(error, "");
    auto at = json.find("\"request\":");
    auto end = json.find(",\"transport\"");
    // at + 10 skips `"request":`, and `end` is where the transport member starts, so the slice is
    // exactly the request record.
    EXPECT_EQ(json.substr(at + 10, end - at - 10), row.expected);
  }
}

// The gate keeps YAML's own typing: `yes` becomes true and 1 stays a number. Mapping keys are
// written in sorted order, so "a" comes before "b" and "event" before "match". A non-finite float
// anywhere in the gate fails the read. The rfind(..., 0) == 0 check is a prefix test.
TEST(ReadJudgeDefinition, GateIsAnUntypedValue) {
  EXPECT_EQ(read_json("name: j\non: [{match: {b: 1, a: yes}, event: tool}]\nllm: {model: m}\n"),
            std::string(R"({"name":"j","on":[{"event":"tool","match":{"a":true,"b":1}}],)") + kDefaultLlm + "}");
  std::string error;
  read_json("name: j\non: {x: .inf}\nllm: {model: m}\n", &error);
  EXPECT_EQ(error.rfind("non-finite float `.inf`", 0), 0U) << error;
}

// Every row must fail, giving an empty result and exactly this message. The rows show several
// rules. An empty or comment-only input fails before any field is read. A null document (`~` or a
// bare `---`) reads as an empty mapping and reports the first missing field. `judge` and `name`
// are one field in either order. A null key is read as text. Optional fields accept null, but
// timeout_ms and temperature reject it with their number messages. The leading-zero `0100` is
// refused for u64, while `007` is a valid float.
TEST(ReadJudgeDefinition, Failures) {
  const std::string kNullAsText =
      "invalid type: null, expected a string (a null cannot be read as text; declare the field optional to accept a "
      "null)";
  // The unknown-field message lists the root keys in this fixed order, with the older `judge`
  // first.
  const std::string kRootKeys = "judge, name, description, on, llm, instructions";
  struct Row {
    std::string input;
    std::string message;
  };
  const Row rows[] = {
      // The document.
      {"", "unexpected end of input"},
      {"# nothing but a comment\n", "unexpected end of input"},
      {"~\n", "missing field `name`"},
      {"---\n", "missing field `name`"},
      {"{}", "missing field `name`"},
      {"llm: {model: m}", "missing field `name`"},
      {"name: j", "missing field `llm`"},
      {"- a\n", "expected mapping start"},
      {"'x'\n", "expected mapping start"},
      // Keys.
      {"name: a\njudge: b\nllm: {model: m}", "duplicate field `name`"},
      {"judge: b\nname: a\nllm: {model: m}", "duplicate field `name`"},
      {"Name: x\n", "unknown field `Name`, expected one of " + kRootKeys},
      {"name: j\nmodel: m\n", "unknown field `model`, expected one of " + kRootKeys},
      {"~: x\n", kNullAsText},
      {with_llm("{temprature: 1}"),
       "unknown field `temprature`, expected one of provider, model, request, transport, local"},
      {with_llm("{model: m, request: {top_p: 1}}"),
       "unknown field `top_p`, expected one of temperature, max_tokens, reasoning_effort"},
      {with_llm("{model: m, transport: {retries: 1}}"),
       "unknown field `retries`, expected one of timeout_ms, max_retries, max_retry_delay_ms"},
      {with_llm("{model: m, local: {url: u}}"), "unknown field `url`, expected one of base_url, api_key_env"},
      // Records.
      {with_llm("null"), "missing field `model`"},
      {with_llm("{}"), "missing field `model`"},
      {with_llm("''"), "expected mapping start"},
      {with_llm("[m]"), "expected mapping start"},
      {with_llm("{model: m, request: 5}"), "expected mapping start"},
      {with_llm("{model: m, local: {}}"), "missing field `base_url`"},
      {with_llm("{model: m, local: {base_url: u}}"), "missing field `api_key_env`"},
      // Texts.
      {"name: ~\nllm: {model: m}", kNullAsText},
      {with_llm("{model: m, provider: null}"), kNullAsText},
      {"name: [a]\nllm: {model: m}", "expected string scalar"},
      {with_llm("{model: {a: 1}}"), "expected string scalar"},
      // Unsigned.
      {with_llm("{model: m, request: {max_tokens: -1}}"), "invalid u64"},
      {with_llm("{model: m, request: {max_tokens: 4096.0}}"), "invalid u64"},
      {with_llm("{model: m, request: {max_tokens: 0100}}"), "invalid u64"},
      {with_llm("{model: m, request: {max_tokens: 1e3}}"), "invalid u64"},
      {with_llm("{model: m, request: {max_tokens: 18446744073709551616}}"), "invalid u64"},
      {with_llm("{model: m, request: {max_tokens: [1]}}"), "expected string scalar"},
      {with_llm("{model: m, transport: {timeout_ms: null}}"), "invalid u64"},
      {with_llm("{model: m, transport: {timeout_ms: }}"), "invalid u64"},
      {with_llm("{model: m, transport: {timeout_ms: ''}}"), "invalid u64"},
      // Floats.
      {with_llm("{model: m, request: {temperature: inf}}"), "invalid floating point"},
      {with_llm("{model: m, request: {temperature: nan}}"), "invalid floating point"},
      {with_llm("{model: m, request: {temperature: 1e999}}"), "invalid floating point"},
      {with_llm("{model: m, request: {temperature: 1_0}}"), "invalid floating point"},
      {with_llm("{model: m, request: {temperature: 0x1}}"), "invalid floating point"},
      {with_llm("{model: m, request: {temperature: null}}"), "invalid floating point"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    std::string error;
    EXPECT_EQ(read_json(row.input, &error), "");
    EXPECT_EQ(error, row.message);
  }
}

// These failures come from the YAML layer, before any field is matched. A key repeated as the same
// text reports "duplicate mapping key", unlike the "duplicate field" of name/judge. A second
// document is refused as a whole. Only the prefixes are checked. The same error string is reused,
// and the second failing call overwrites it.
TEST(ReadJudgeDefinition, ReaderFailuresPassThrough) {
  std::string error;
  read_json("name: a\nname: b\nllm: {model: m}\n", &error);
  EXPECT_EQ(error.rfind("duplicate mapping key: ", 0), 0U) << error;
  read_json("name: a\n---\nname: b\n", &error);
  EXPECT_EQ(error.rfind("multiple YAML documents detected; ", 0), 0U) << error;
}

// Marks are 1-based. In row 2 the fourth line is "  request: {max_tokens: -1}": two spaces,
// `request:` at columns 3–10, a space, `{` at 12, `max_tokens:` at 13–23, a space, so the `-1`
// value starts at column 25.
TEST(ReadJudgeDefinition, FailuresArePositioned) {
  struct Row {
    const char* input;
    std::uint64_t line;
    std::uint64_t column;
  };
  const Row rows[] = {
      {"name: j\nName: x\n", 2, 1},                                         // at the key
      {"name: j\nllm:\n  model: m\n  request: {max_tokens: -1}\n", 4, 25},  // at the value
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    auto d = read_judge_definition_yaml(row.input, yaml::default_yaml_options());
    ASSERT_FALSE(d.has_value());
    ASSERT_TRUE(d.error().mark.has_value());
    EXPECT_EQ(d.error().mark->line, row.line);
    EXPECT_EQ(d.error().mark->column, row.column);
  }
}

// Both spellings map to the name field. Matching is case-sensitive, and a miss returns the same
// unknown-field text that the reader reports.
TEST(JudgeFieldFromName, MatchesKeysExactly) {
  EXPECT_EQ(judge_definition_field_from_name("judge").value(), JudgeDefinitionField::name);
  EXPECT_EQ(judge_definition_field_from_name("name").value(), JudgeDefinitionField::name);
  EXPECT_EQ(judge_llm_local_field_from_name("api_key_env").value(), JudgeLlmLocalField::api_key_env);
  EXPECT_EQ(judge_llm_transport_field_from_name("Timeout_ms").error(),
            "unknown field `Timeout_ms`, expected one of timeout_ms, max_retries, max_retry_delay_ms");
}

}  // namespace
}  // namespace judges
