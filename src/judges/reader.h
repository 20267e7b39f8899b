#pragma once
// Typed YAML readers of the judge records. They walk the composed document
// of one judge source: every key outside a record's key list is refused, a
// missing required field fails, a missing optional field takes its default,
// and the first problem ends the read with one positioned YAML failure.

#include <cstdint>
#include <string_view>

#include "judges/definition.h"
#include "text/result.h"
#include "yaml/options.h"
#include "yaml/reader.h"

namespace judges {

enum class JudgeDefinitionField : std::uint8_t { name, description, on, llm, instructions };
enum class JudgeLlmConfigField : std::uint8_t { provider, model, request, transport, local };
enum class JudgeLlmRequestField : std::uint8_t { temperature, max_tokens, reasoning_effort };
enum class JudgeLlmTransportField : std::uint8_t { timeout_ms, max_retries, max_retry_delay_ms };
enum class JudgeLlmLocalField : std::uint8_t { base_url, api_key_env };

// The field a key selects, or "unknown field `{key}`, expected one of {keys}".
// Both `judge` and `name` select the field name of a definition.
text::Result<JudgeDefinitionField> judge_definition_field_from_name(std::string_view key);
text::Result<JudgeLlmConfigField> judge_llm_config_field_from_name(std::string_view key);
text::Result<JudgeLlmRequestField> judge_llm_request_field_from_name(std::string_view key);
text::Result<JudgeLlmTransportField> judge_llm_transport_field_from_name(std::string_view key);
text::Result<JudgeLlmLocalField> judge_llm_local_field_from_name(std::string_view key);

// Each reads its record at a null node (as an empty mapping) or a mapping.
text::Result<JudgeDefinition, yaml::Error> read_judge_definition(const yaml::Node& node,
                                                                 const yaml::YamlParseOptions& options);
text::Result<JudgeLlmConfig, yaml::Error> read_judge_llm_config(const yaml::Node& node,
                                                                const yaml::YamlParseOptions& options);
text::Result<JudgeLlmRequest, yaml::Error> read_judge_llm_request(const yaml::Node& node,
                                                                  const yaml::YamlParseOptions& options);
text::Result<JudgeLlmTransport, yaml::Error> read_judge_llm_transport(const yaml::Node& node,
                                                                      const yaml::YamlParseOptions& options);
text::Result<JudgeLlmLocal, yaml::Error> read_judge_llm_local(const yaml::Node& node,
                                                              const yaml::YamlParseOptions& options);

// One judge source. A text without a document fails with "unexpected end of
// input"; a null root fails as a definition without a name.
text::Result<JudgeDefinition, yaml::Error> read_judge_definition_yaml(std::string_view input,
                                                                      const yaml::YamlParseOptions& options);

}  // namespace judges
