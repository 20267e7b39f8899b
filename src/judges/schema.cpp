// The judge definition schema: one description per record, in the record's
// field order, with the defaults taken from the records themselves. The gate
// and the instructions are written in place. The reader lets instructions be
// absent, but a judge without them is refused, so the schema requires them.

#include "judges/schema.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "json/reader.h"
#include "json/writer.h"
#include "judges/definition.h"
#include "judges/rules.h"
#include "judges/schema_builder.h"

namespace judges {

namespace {

using json::JsonArray;
using json::JsonObject;
using json::JsonValue;
using schema::FieldDescription;
using schema::FieldKind;
using schema::FieldSchema;
using schema::RecordDescription;

// Wraps an unsigned value as a JsonValue so that every limit and default in the schema goes in
// through the same 64-bit unsigned form.
JsonValue u64(std::uint64_t v) { return JsonValue(v); }

// With no pattern, the field is only marked as text; a pattern is added only when one is given.
FieldSchema text_schema(std::optional<std::string> pattern = std::nullopt) {
  FieldSchema s;
  s.kind = FieldKind::text;
  s.pattern = std::move(pattern);
  return s;
}

// The minimum is written only when it is above zero, while the maximum is always written:
// kMaxTokens {1, 131072} gives both bounds, and kMaxRetries {0, 10} gives only a maximum of 10.
FieldSchema unsigned_schema(rules::UnsignedRange range) {
  FieldSchema s;
  s.kind = FieldKind::unsigned_integer;
  if (range.minimum > 0) s.minimum = u64(range.minimum);
  s.maximum = u64(range.maximum);
  return s;
}

// "1..=131072".
std::string range_text(rules::UnsignedRange range) {
  // kTimeoutMs {1, 600000} gives "1..=600000", which the transport and request field texts embed.
  return std::to_string(range.minimum) + "..=" + std::to_string(range.maximum);
}

// For example, at_most("Optional human description", 2000, "characters") gives "Optional human
// description (at most 2000 characters).".
std::string at_most(std::string_view what, std::size_t limit, std::string_view unit) {
  std::string out(what);
  out += " (at most ";
  out += std::to_string(limit);
  out += ' ';
  out += unit;
  out += ").";
  return out;
}

// A whole text of 1 to 64 characters from the given class.
std::string slug_pattern(std::string_view character_class) {
  // With "a-z0-9-" and kMaxSlugBytes 64 this gives "^[a-z0-9-]{1,64}$", the schema form of
  // is_provider. The '-' is literal because it ends the class.
  std::string out = "^[";
  out += character_class;
  out += "]{1,";
  out += std::to_string(rules::kMaxSlugBytes);
  out += "}$";
  return out;
}

// Each name passed here is one of the four records that judge_definition_schema defines on the
// builder.
FieldSchema reference(const char* name) {
  FieldSchema s;
  s.kind = FieldKind::reference;
  s.reference = name;
  return s;
}

// A record's default as its JSON form (absent optional members left out).
template <class Record>
JsonValue default_of(void (*write)(std::string&, const Record&)) {
  // The default comes from writing a default-constructed record with its own JSON writer and
  // reading the text back, so the schema shows exactly what the writer emits. If the text does not
  // read back, a default-constructed JsonValue is used instead.
  std::string text;
  write(text, Record{});
  auto value = json::read_json_value(text);
  return value ? std::move(*value) : JsonValue();
}

// Each view is copied into an owned string, because the JSON array outlives the constant tables.
JsonValue strings(std::span<const std::string_view> items) {
  JsonArray out;
  for (std::string_view item : items) out.emplace_back(std::string(item));
  return JsonValue(std::move(out));
}

JsonValue object(std::initializer_list<json::JsonObject::value_type> members) { return JsonValue(JsonObject(members)); }

// `{}` (always), null, or a list of `{ event, match? }` matchers, under the
// gate rules: field paths not empty, no platform context path, no last
// segment pattern_id.
JsonObject gate_schema() {
  // This matches a whole path "pattern_id" or one ending in ".pattern_id". So "a.pattern_id" is
  // refused, while "apattern_id" is allowed, as in match_field_problem.
  const std::string pattern_id_last = "(?:^|\\.)" + std::string(rules::kPatternIdSegment) + "$";
  // Every value under match is allowed. Only the keys are checked, against the three gate path
  // rules in the order match_field_problem tests them: not empty, not a platform context path, no
  // pattern_id last segment.
  JsonValue match = object({
      {"additionalProperties", true},
      {"propertyNames", object({{"allOf",
                                 JsonArray{
                                     object({{"minLength", u64(1)}}),
                                     object({{"not", object({{"enum", strings(rules::kPlatformContextPaths)}})}}),
                                     object({{"not", object({{"pattern", pattern_id_last}})}}),
                                 }}})},
      {"type", "object"},
  });
  // With additionalProperties false, a matcher may hold only `event` and `match`; `event` is
  // required and must be one of kGateEvents.
  JsonValue matcher = object({
      {"additionalProperties", false},
      {"properties",
       object({{std::string(rules::kEventKey), object({{"enum", strings(rules::kGateEvents)}, {"type", "string"}})},
               {std::string(rules::kMatchKey), std::move(match)}})},
      {"required", strings(std::array{rules::kEventKey})},
      {"type", "object"},
  });
  // The first two alternatives, an object with no members and null, are the two forms
  // gate_always_applies accepts.
  return JsonObject{{"anyOf", JsonArray{
                                  object({{"maxProperties", u64(0)}, {"type", "object"}}),
                                  object({{"type", "null"}}),
                                  object({{"items", std::move(matcher)}, {"type", "array"}}),
                              }}};
}

RecordDescription definition_record() {
  // The unanchored "\S" only requires at least one non-whitespace character somewhere in the name.
  FieldSchema name = text_schema("\\S");
  name.max_length = rules::kMaxNameChars;
  FieldSchema description = text_schema();
  description.max_length = rules::kMaxDescriptionChars;
  // In-place fields carry their JSON schema as written here, instead of having it built from the
  // kind.
  FieldSchema gate;
  gate.kind = FieldKind::in_place;
  gate.in_place = gate_schema();
  FieldSchema instructions;
  instructions.kind = FieldKind::in_place;
  // Instructions must be non-empty and contain at least one non-whitespace character.
  instructions.in_place = JsonObject{{"minLength", u64(1)}, {"pattern", "\\S"}, {"type", "string"}};
  // Instructions are flagged like the optional description, matching the reader;
  // judge_definition_schema adds them to "required" afterwards. The gate's default is a
  // default-constructed JsonValue.
  return {"JudgeDefinition",
          {
              {"name", name, at_most("Unique judge name within the recipe", rules::kMaxNameChars, "characters"), false,
               std::nullopt},
              {"description", description,
               at_most("Optional human description", rules::kMaxDescriptionChars, "characters"), true, std::nullopt},
              {"on", gate,
               "Applicability gate: `{}` (always) or a list of\n`{ event, match? }` matchers where `event` is one of\n"
               "`message`, `tool`, or `feedback`.",
               false, JsonValue()},
              {"llm", reference("JudgeLlmConfig"), "Model configuration used to run the judge.", false, std::nullopt},
              {"instructions", instructions, "The grading rubric. Required and non-empty.", true, std::nullopt},
          },
          "One authored judge definition, in its normalized spec form."};
}

RecordDescription config_record() {
  // The first and last characters must be non-whitespace, with anything allowed between them. "a"
  // matches through the optional group, and " gpt" fails.
  FieldSchema model = text_schema("^\\S([\\s\\S]*\\S)?$");
  model.min_length = 1;
  model.max_length = rules::kMaxModelBytes;
  // Defaults are taken from a default-constructed record, so the provider default in the schema
  // follows the record rather than the text beside it.
  const JudgeLlmConfig defaults;
  return {"JudgeLlmConfig",
          {
              {"provider", text_schema(slug_pattern("a-z0-9-")),
               "Provider slug (lowercase ASCII, digits, and `-`). Defaults to `openai`.", false,
               JsonValue(defaults.provider)},
              {"model", model,
               "Model name. Required and non-empty (at most " + std::to_string(rules::kMaxModelBytes) +
                   " bytes), with no\nsurrounding whitespace.",
               false, std::nullopt},
              {"request", reference("JudgeLlmRequest"), "", false, default_of(&write_judge_llm_request_json)},
              {"transport", reference("JudgeLlmTransport"), "", false, default_of(&write_judge_llm_transport_json)},
              {"local", reference("JudgeLlmLocal"), "Optional OpenAI-compatible local/self-hosted endpoint.", true,
               std::nullopt},
          },
          ""};
}

RecordDescription request_record() {
  FieldSchema temperature;
  temperature.kind = FieldKind::floating;
  // Both bounds come from rules, so the schema and is_temperature share one range of 0 to 2.
  temperature.minimum = JsonValue(rules::kMinTemperature);
  temperature.maximum = JsonValue(rules::kMaxTemperature);
  const JudgeLlmRequest defaults;
  return {"JudgeLlmRequest",
          {
              {"temperature", temperature, "Sampling temperature between 0 and 2. Defaults to 0.", false,
               JsonValue(defaults.temperature)},
              {"max_tokens", unsigned_schema(rules::kMaxTokens),
               "Maximum output tokens (" + range_text(rules::kMaxTokens) + ").", true, std::nullopt},
              {"reasoning_effort", text_schema(slug_pattern("a-z-")),
               "Reasoning effort hint (lowercase ASCII and `-`).", true, std::nullopt},
          },
          ""};
}

RecordDescription transport_record() {
  const JudgeLlmTransport defaults;
  return {"JudgeLlmTransport",
          {
              {"timeout_ms", unsigned_schema(rules::kTimeoutMs),
               "Request timeout in milliseconds (" + range_text(rules::kTimeoutMs) + "). Defaults to " +
                   std::to_string(defaults.timeout_ms) + ".",
               false, u64(defaults.timeout_ms)},
              {"max_retries", unsigned_schema(rules::kMaxRetries),
               "Retry attempts (" + range_text(rules::kMaxRetries) + "). Defaults to " +
                   std::to_string(defaults.max_retries) + ".",
               false, u64(defaults.max_retries)},
              {"max_retry_delay_ms", unsigned_schema(rules::kMaxRetryDelayMs),
               "Exponential backoff cap in milliseconds (..=" + std::to_string(rules::kMaxRetryDelayMs.maximum) +
                   "). Defaults to " + std::to_string(defaults.max_retry_delay_ms) + ".",
               false, u64(defaults.max_retry_delay_ms)},
          },
          ""};
}

RecordDescription local_record() {
  return {"JudgeLlmLocal",
          {
              {"base_url", text_schema("^https?://\\S+$"),
               "HTTP(S) base URL; HTTPS required outside loopback. No credentials,\nquery, or fragment.", false,
               std::nullopt},
              {"api_key_env", text_schema(std::string(rules::kApiKeyEnvPattern)),
               "Environment variable naming the API key (identifier characters only).", false, std::nullopt},
          },
          ""};
}

}  // namespace

std::string judge_definition_schema() {
  // The four referenced records are defined on the builder before the root is built from the
  // definition record.
  schema::SchemaBuilder builder;
  builder.define(config_record());
  builder.define(request_record());
  builder.define(transport_record());
  builder.define(local_record());
  JsonValue root = builder.root(definition_record());
  // If the builder left no array under "required", an empty one is put there first. "instructions"
  // is then appended only when it is not already listed, so it never appears twice.
  JsonValue& required = root.as_object()["required"];
  if (!required.is_array()) required = JsonValue(JsonArray{});
  JsonArray& names = required.as_array();
  if (std::find(names.begin(), names.end(), JsonValue("instructions")) == names.end())
    names.emplace_back("instructions");
  std::string out;
  // The whole schema is returned as indented JSON text.
  json::write_json_indented(out, root);
  return out;
}

}  // namespace judges
