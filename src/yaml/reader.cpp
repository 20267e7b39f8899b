// The entry points of the reader (reader.h). Each applies the options once
// (applied_options) and runs the stages in their order: the parser (with
// the input check and the scanner inside it), then the composer, then the
// untyped reader. read_yaml_value and read_yaml_mapping try the quick road
// from the events first and compose nodes only when it gives up.

#include "yaml/reader.h"

#include "yaml/composer.h"
#include "yaml/error_text.h"
#include "yaml/messages.h"
#include "yaml/parser.h"
#include "yaml/to_value.h"
#include "yaml/typed.h"

namespace yaml {

namespace {

// Parses the text; then the quick road to a value, or the road through nodes
// when the quick one gives up. `mapping` asks for a mapping root.
text::Result<json::JsonValue, Error> read_value(std::string_view input, const YamlParseOptions& options, bool mapping,
                                                detail::ParseScratch& scratch) {
  std::optional<YamlParseOptions> lifted;
  const YamlParseOptions& opt = detail::applied_options(options, lifted);
  if (auto r = detail::parse_events(input, opt, scratch); !r) return text::unexpected(r.error());
  const detail::EventStream& stream = scratch.stream;
  if (stream.documents == 0) return mapping ? json::JsonValue(json::JsonObject{}) : json::JsonValue(nullptr);
  if (stream.documents > 1) return text::unexpected(detail::multiple_documents_error(stream));
  if (auto quick = detail::compose_value(stream, opt); quick && (!mapping || quick->is_object())) {
    return std::move(*quick);
  }
  auto doc = detail::compose_document(stream, opt);
  if (!doc) return text::unexpected(doc.error());
  Node& root = **doc;
  if (mapping) {
    if (root.is_null() || root.is_empty_block_scalar()) return json::JsonValue(json::JsonObject{});
    if (root.kind != NodeKind::mapping) return text::unexpected(invalid_type(root, msg::kExpectedMap, opt));
  }
  return detail::take_value(root, opt);
}

}  // namespace

text::Result<std::optional<Node>, Error> read_yaml_document(std::string_view input, const YamlParseOptions& options) {
  return read_yaml_document(input, options, {});
}

text::Result<std::optional<Node>, Error> read_yaml_document(std::string_view input, const YamlParseOptions& options,
                                                            std::span<const std::string_view> value_keys) {
  std::optional<YamlParseOptions> lifted;
  const YamlParseOptions& opt = detail::applied_options(options, lifted);
  detail::EventStream stream;
  if (auto r = detail::parse_events(input, opt, stream); !r) return text::unexpected(r.error());
  return detail::compose_document(stream, opt, value_keys);
}

text::Result<json::JsonValue, Error> node_to_value(const Node& node, const YamlParseOptions& options) {
  std::optional<YamlParseOptions> lifted;
  return detail::to_value(node, detail::applied_options(options, lifted));
}

text::Result<json::JsonValue, Error> take_node_value(Node& node, const YamlParseOptions& options) {
  std::optional<YamlParseOptions> lifted;
  return detail::take_value(node, detail::applied_options(options, lifted));
}

text::Result<json::JsonValue, Error> read_yaml_value(std::string_view input, const YamlParseOptions& options) {
  detail::ParseScratch scratch;
  return read_value(input, options, false, scratch);
}

text::Result<json::JsonValue, Error> read_yaml_mapping(std::string_view input, const YamlParseOptions& options) {
  detail::ParseScratch scratch;
  return read_value(input, options, true, scratch);
}

YamlScratch::YamlScratch() : parse_(std::make_unique<detail::ParseScratch>()) {}
YamlScratch::~YamlScratch() = default;
YamlScratch::YamlScratch(YamlScratch&&) noexcept = default;
YamlScratch& YamlScratch::operator=(YamlScratch&&) noexcept = default;

text::Result<json::JsonValue, Error> read_yaml_value(std::string_view input, const YamlParseOptions& options,
                                                     YamlScratch& scratch) {
  if (!scratch.parse_) scratch.parse_ = std::make_unique<detail::ParseScratch>();  // moved from
  return read_value(input, options, false, *scratch.parse_);
}

// Failures are shown the one way the system shows them, whatever options
// the text was read with.
std::string yaml_error_text(const Error& error, std::string_view input) {
  return detail::error_text(error, input, default_yaml_options());
}

}  // namespace yaml
