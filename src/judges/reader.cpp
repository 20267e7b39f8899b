// The judge record readers over the composed YAML document. Every record is
// read by one scheme: its key list, the field each key selects, and a
// per-record switch that reads a field's value by the field's kind (text,
// optional text, unsigned, optional unsigned, float, any value, record,
// optional record). Numbers are read from the text as written, quoted or
// not, under the untyped scalar rules: "4096" in quotes is a max_tokens of
// 4096, while 1e3 is no unsigned and 1_0 no float.

#include "judges/reader.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <type_traits>

#include "judges/rules.h"
#include "text/ascii.h"
#include "text/field_messages.h"
#include "text/unicode.h"
#include "yaml/messages.h"
#include "yaml/typed.h"

namespace judges {

namespace {

using yaml::Error;
using yaml::Node;
using yaml::NodeKind;
using yaml::YamlParseOptions;

template <class T>
using Read = text::Result<T, Error>;

// A record's keys in the order its failures list them, and the field each
// selects. Field names (for "duplicate field" and "missing field") are the
// keys themselves except for the definition's older key `judge`.
struct RecordScheme {
  std::span<const std::string_view> keys;
  std::span<const std::uint8_t> key_fields;  // field selected by keys[i]
  std::span<const std::string_view> fields;  // field names by field number
};

using rules::kDefinitionFields;
using rules::kDefinitionKeys;
using rules::kLlmKeys;
using rules::kLocalKeys;
using rules::kRequestKeys;
using rules::kTransportKeys;

constexpr std::array<std::uint8_t, 6> kDefinitionKeyFields = {0, 0, 1, 2, 3, 4};
constexpr std::array<std::uint8_t, 5> kIdentity = {0, 1, 2, 3, 4};

constexpr RecordScheme kDefinitionScheme{kDefinitionKeys, kDefinitionKeyFields, kDefinitionFields};
constexpr RecordScheme kConfigScheme{kLlmKeys, std::span(kIdentity).first(kLlmKeys.size()), kLlmKeys};
constexpr RecordScheme kRequestScheme{kRequestKeys, std::span(kIdentity).first(kRequestKeys.size()), kRequestKeys};
constexpr RecordScheme kTransportScheme{kTransportKeys, std::span(kIdentity).first(kTransportKeys.size()),
                                        kTransportKeys};
constexpr RecordScheme kLocalScheme{kLocalKeys, std::span(kIdentity).first(kLocalKeys.size()), kLocalKeys};

text::Result<std::uint8_t> field_from_name(const RecordScheme& scheme, std::string_view key) {
  for (std::size_t i = 0; i < scheme.keys.size(); ++i) {
    if (scheme.keys[i] == key) return scheme.key_fields[i];
  }
  std::string m = "unknown field `";
  m += key;
  m += "`, expected one of ";
  for (std::size_t i = 0; i < scheme.keys.size(); ++i) {
    if (i > 0) m += ", ";
    m += scheme.keys[i];
  }
  return text::unexpected(std::move(m));
}

template <class Field>
text::Result<Field> typed_field(const RecordScheme& scheme, std::string_view key) {
  auto f = field_from_name(scheme, key);
  if (!f) return text::unexpected(std::move(f.error()));
  return static_cast<Field>(*f);
}

// The fields given in one mapping, as bits by field number.
using FieldSet = std::uint32_t;

bool has(FieldSet set, auto field) { return (set >> static_cast<unsigned>(field)) & 1U; }

// Matches every entry of a record's mapping (a null node has none) and hands
// each value to read_field(field, value node), a node as const as the
// record's. Returns the fields given.
template <class N, class ReadField>
Read<FieldSet> read_entries(N& node, const RecordScheme& scheme, ReadField read_field) {
  if (node.is_null()) return FieldSet{0};
  if (node.kind != NodeKind::mapping) return text::unexpected(yaml::error_at(node, "expected mapping start"));
  FieldSet seen = 0;
  for (auto& [key, value] : node.entries) {
    if (key.kind != NodeKind::scalar) return text::unexpected(yaml::error_at(key, "expected string scalar"));
    if (key.is_null()) return text::unexpected(yaml::null_as_text(key));
    auto field = field_from_name(scheme, key.text);
    if (!field) return text::unexpected(yaml::error_at(key, std::move(field.error())));
    if (has(seen, *field)) {
      return text::unexpected(yaml::error_at(key, text::duplicate_field_message(scheme.fields[*field])));
    }
    seen |= FieldSet{1} << *field;
    if (auto r = read_field(*field, value); !r) return text::unexpected(std::move(r.error()));
  }
  return seen;
}

Error missing_field(const Node& node, std::string_view field) {
  return yaml::error_at(node, text::missing_field_message(field));
}

// A null node, or, for optional fields, a block scalar without content.
bool is_optional_null(const Node& node) { return node.is_null() || node.is_empty_block_scalar(); }

Read<std::string> read_text(const Node& node) {
  if (node.kind != NodeKind::scalar) return text::unexpected(yaml::error_at(node, "expected string scalar"));
  if (node.is_null()) return text::unexpected(yaml::null_as_text(node));
  return node.text;
}

Read<std::optional<std::string>> read_optional_text(const Node& node) {
  if (is_optional_null(node)) return std::nullopt;
  auto t = read_text(node);
  if (!t) return text::unexpected(std::move(t.error()));
  return std::optional<std::string>(std::move(*t));
}

// The text read under the untyped scalar rules, as if it were written plain.
yaml::ScalarValue classify_text(std::string_view text, const YamlParseOptions& options) {
  Node plain;
  plain.text = text;
  return yaml::classify_scalar(plain, options);
}

// The untyped integer rules, applied to the text as if it were written
// plain, accept exactly the unsigned forms: an optional plus sign, decimal
// digits without a leading zero or a 0x/0o/0b prefix, single underscores
// between digits, at most 18446744073709551615.
Read<std::uint64_t> read_unsigned(const Node& node, const YamlParseOptions& options) {
  if (node.kind != NodeKind::scalar) return text::unexpected(yaml::error_at(node, "expected string scalar"));
  if (!node.is_null()) {
    const yaml::ScalarValue v = classify_text(text::trim_unicode_whitespace(node.text), options);
    if (v.kind == yaml::ScalarKind::unsigned_integer) return v.unsigned_integer;
  }
  return text::unexpected(yaml::error_at(node, "invalid u64"));
}

Read<std::optional<std::uint64_t>> read_optional_unsigned(const Node& node, const YamlParseOptions& options) {
  if (is_optional_null(node)) return std::nullopt;
  auto v = read_unsigned(node, options);
  if (!v) return text::unexpected(std::move(v.error()));
  return std::optional<std::uint64_t>(*v);
}

// The untyped rules read the same decimal forms (digits, a point or both, an
// optional exponent) and the special forms .inf and .nan; an integer counts
// too, but not with underscores or a radix prefix, and a number too large
// for a double is refused.
Read<double> read_float(const Node& node, const YamlParseOptions& options) {
  if (node.kind != NodeKind::scalar) return text::unexpected(yaml::error_at(node, "expected string scalar"));
  if (!node.is_null()) {
    const std::string_view s = text::trim_unicode_whitespace(node.text);
    const yaml::ScalarValue v = classify_text(s, options);
    const std::string_view body = s.substr(!s.empty() && (s[0] == '+' || s[0] == '-') ? 1 : 0);
    const bool special = !body.empty() && body[0] == '.' && !(body.size() > 1 && text::is_ascii_digit(body[1]));
    const bool digits_only = !body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos;
    switch (v.kind) {
      case yaml::ScalarKind::floating:
        if (!v.non_finite || special) return v.floating;
        break;
      case yaml::ScalarKind::unsigned_integer:
        if (digits_only) return static_cast<double>(v.unsigned_integer);
        break;
      case yaml::ScalarKind::signed_integer:
        if (digits_only) return v.signed_integer == 0 ? -0.0 : static_cast<double>(v.signed_integer);
        break;
      default: break;
    }
  }
  return text::unexpected(yaml::error_at(node, "invalid floating point"));
}

// Stores a read value in its field, or passes the failure on.
template <class T, class U>
Read<void> store(T& field, Read<U> value) {
  if (!value) return text::unexpected(std::move(value.error()));
  field = std::move(*value);
  return {};
}

}  // namespace

text::Result<JudgeDefinitionField> judge_definition_field_from_name(std::string_view key) {
  return typed_field<JudgeDefinitionField>(kDefinitionScheme, key);
}
text::Result<JudgeLlmConfigField> judge_llm_config_field_from_name(std::string_view key) {
  return typed_field<JudgeLlmConfigField>(kConfigScheme, key);
}
text::Result<JudgeLlmRequestField> judge_llm_request_field_from_name(std::string_view key) {
  return typed_field<JudgeLlmRequestField>(kRequestScheme, key);
}
text::Result<JudgeLlmTransportField> judge_llm_transport_field_from_name(std::string_view key) {
  return typed_field<JudgeLlmTransportField>(kTransportScheme, key);
}
text::Result<JudgeLlmLocalField> judge_llm_local_field_from_name(std::string_view key) {
  return typed_field<JudgeLlmLocalField>(kLocalScheme, key);
}

Read<JudgeLlmRequest> read_judge_llm_request(const Node& node, const YamlParseOptions& options) {
  JudgeLlmRequest r;
  auto seen = read_entries(node, kRequestScheme, [&](std::uint8_t field, const Node& value) -> Read<void> {
    switch (static_cast<JudgeLlmRequestField>(field)) {
      case JudgeLlmRequestField::temperature: return store(r.temperature, read_float(value, options));
      case JudgeLlmRequestField::max_tokens: return store(r.max_tokens, read_optional_unsigned(value, options));
      case JudgeLlmRequestField::reasoning_effort: return store(r.reasoning_effort, read_optional_text(value));
    }
    return {};
  });
  if (!seen) return text::unexpected(std::move(seen.error()));
  return r;
}

Read<JudgeLlmTransport> read_judge_llm_transport(const Node& node, const YamlParseOptions& options) {
  JudgeLlmTransport t;
  auto seen = read_entries(node, kTransportScheme, [&](std::uint8_t field, const Node& value) -> Read<void> {
    switch (static_cast<JudgeLlmTransportField>(field)) {
      case JudgeLlmTransportField::timeout_ms: return store(t.timeout_ms, read_unsigned(value, options));
      case JudgeLlmTransportField::max_retries: return store(t.max_retries, read_unsigned(value, options));
      case JudgeLlmTransportField::max_retry_delay_ms:
        return store(t.max_retry_delay_ms, read_unsigned(value, options));
    }
    return {};
  });
  if (!seen) return text::unexpected(std::move(seen.error()));
  return t;
}

Read<JudgeLlmLocal> read_judge_llm_local(const Node& node, const YamlParseOptions&) {
  JudgeLlmLocal l;
  auto seen = read_entries(node, kLocalScheme, [&](std::uint8_t field, const Node& value) -> Read<void> {
    switch (static_cast<JudgeLlmLocalField>(field)) {
      case JudgeLlmLocalField::base_url: return store(l.base_url, read_text(value));
      case JudgeLlmLocalField::api_key_env: return store(l.api_key_env, read_text(value));
    }
    return {};
  });
  if (!seen) return text::unexpected(std::move(seen.error()));
  if (!has(*seen, JudgeLlmLocalField::base_url)) return text::unexpected(missing_field(node, "base_url"));
  if (!has(*seen, JudgeLlmLocalField::api_key_env)) return text::unexpected(missing_field(node, "api_key_env"));
  return l;
}

Read<JudgeLlmConfig> read_judge_llm_config(const Node& node, const YamlParseOptions& options) {
  JudgeLlmConfig c;
  auto seen = read_entries(node, kConfigScheme, [&](std::uint8_t field, const Node& value) -> Read<void> {
    switch (static_cast<JudgeLlmConfigField>(field)) {
      case JudgeLlmConfigField::provider: return store(c.provider, read_text(value));
      case JudgeLlmConfigField::model: return store(c.model, read_text(value));
      case JudgeLlmConfigField::request: return store(c.request, read_judge_llm_request(value, options));
      case JudgeLlmConfigField::transport: return store(c.transport, read_judge_llm_transport(value, options));
      case JudgeLlmConfigField::local:
        if (is_optional_null(value)) return {};
        return store(c.local, read_judge_llm_local(value, options));
    }
    return {};
  });
  if (!seen) return text::unexpected(std::move(seen.error()));
  if (!has(*seen, JudgeLlmConfigField::model)) return text::unexpected(missing_field(node, "model"));
  return c;
}

namespace {

// The definition from a document that may be given up: then the gate's
// value is moved out of it instead of copied.
template <class N>
Read<JudgeDefinition> read_definition(N& node, const YamlParseOptions& options) {
  JudgeDefinition d;
  auto seen = read_entries(node, kDefinitionScheme, [&](std::uint8_t field, N& value) -> Read<void> {
    switch (static_cast<JudgeDefinitionField>(field)) {
      case JudgeDefinitionField::name: return store(d.name, read_text(value));
      case JudgeDefinitionField::description: return store(d.description, read_optional_text(value));
      case JudgeDefinitionField::on:
        if constexpr (std::is_const_v<N>) {
          return store(d.on, yaml::node_to_value(value, options));
        } else {
          return store(d.on, yaml::take_node_value(value, options));
        }
      case JudgeDefinitionField::llm: return store(d.llm, read_judge_llm_config(value, options));
      case JudgeDefinitionField::instructions: return store(d.instructions, read_optional_text(value));
    }
    return {};
  });
  if (!seen) return text::unexpected(std::move(seen.error()));
  if (!has(*seen, JudgeDefinitionField::name)) return text::unexpected(missing_field(node, "name"));
  if (!has(*seen, JudgeDefinitionField::llm)) return text::unexpected(missing_field(node, "llm"));
  return d;
}

}  // namespace

Read<JudgeDefinition> read_judge_definition(const Node& node, const YamlParseOptions& options) {
  return read_definition(node, options);
}

Read<JudgeDefinition> read_judge_definition_yaml(std::string_view input, const YamlParseOptions& options) {
  // The gate is taken whole, so it is read straight as a value.
  static constexpr std::string_view kValueKeys[] = {"on"};
  auto document = yaml::read_yaml_document(input, options, kValueKeys);
  if (!document) return text::unexpected(std::move(document.error()));
  if (!*document) return text::unexpected(Error{std::string(yaml::msg::kUnexpectedEndOfInput), std::nullopt});
  return read_definition(**document, options);
}

}  // namespace judges
