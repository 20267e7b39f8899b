#pragma once
// The judge records, a definition and its model settings, as the strict
// parse hands them back, and their compact JSON forms. Fields stand in the
// order their JSON keys are written; absent optional fields are left out,
// never written as null.

#include <cstdint>
#include <optional>
#include <string>

#include "json/value.h"

namespace judges {

struct JudgeLlmRequest {
  double temperature = 0.0;
  std::optional<std::uint64_t> max_tokens;
  std::optional<std::string> reasoning_effort;
};

struct JudgeLlmTransport {
  std::uint64_t timeout_ms = 60000;
  std::uint64_t max_retries = 0;
  std::uint64_t max_retry_delay_ms = 5000;
};

// A local model endpoint. api_key_env names an environment variable that
// holds the key; it is never a key itself.
struct JudgeLlmLocal {
  std::string base_url;
  std::string api_key_env;
};

struct JudgeLlmConfig {
  std::string provider = "openai";
  std::string model;
  JudgeLlmRequest request;
  JudgeLlmTransport transport;
  std::optional<JudgeLlmLocal> local;
};

struct JudgeDefinition {
  std::string name;
  std::optional<std::string> description;
  json::JsonValue on;  // the gate; null until the strict parse makes it the empty mapping
  JudgeLlmConfig llm;
  std::optional<std::string> instructions;
};

void write_judge_definition_json(std::string& out, const JudgeDefinition& d);
void write_judge_llm_config_json(std::string& out, const JudgeLlmConfig& c);
void write_judge_llm_request_json(std::string& out, const JudgeLlmRequest& r);
void write_judge_llm_transport_json(std::string& out, const JudgeLlmTransport& t);
void write_judge_llm_local_json(std::string& out, const JudgeLlmLocal& l);

}  // namespace judges
