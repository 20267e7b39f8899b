// The YAML reader over arbitrary bytes: the untyped value and the failure
// text, each the same on a second read. The two roads to a value (straight
// from the events, and through the composed document) must reach the same
// value or the same failure. A mapping that reads is written back as YAML,
// which must read back to the same mapping.

#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "json/writer.h"
#include "yaml/reader.h"
#include "yaml/writer.h"

namespace {

std::string failure(const yaml::Error& error, std::string_view input) {
  return "error: " + yaml::yaml_error_text(error, input);
}

std::string outcome(const text::Result<json::JsonValue, yaml::Error>& result, std::string_view input) {
  if (!result) return failure(result.error(), input);
  std::string out;
  json::write_json(out, *result);
  return out;
}

// The value through the composed document: no document reads as null.
// When the root is a mapping, it is read once more with every root key
// asked for as a value (built straight from the events where it can be),
// which must not change the outcome.
std::string document_outcome(std::string_view input, const yaml::YamlParseOptions& options) {
  auto document = yaml::read_yaml_document(input, options);
  if (!document) return failure(document.error(), input);
  if (!*document) return "null";
  std::string result = outcome(yaml::node_to_value(**document, options), input);
  if ((*document)->kind == yaml::NodeKind::mapping) {
    std::vector<std::string> keys;
    for (const auto& entry : (*document)->entries) keys.push_back(entry.first.text);
    const std::vector<std::string_view> views(keys.begin(), keys.end());
    auto hinted = yaml::read_yaml_document(input, options, views);
    const std::string again = !hinted    ? failure(hinted.error(), input)
                              : !*hinted ? std::string("null")
                                         : outcome(yaml::node_to_value(**hinted, options), input);
    fuzz::expect_equal(result, again, "reading the root's values straight from the events changes the value",
                       "document", "with root values");
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  const yaml::YamlParseOptions options = fuzz::yaml_options_with_small_budgets();
  const std::string first = outcome(yaml::read_yaml_value(input, options), input);
  fuzz::expect_same(first, outcome(yaml::read_yaml_value(input, options), input), "yaml value");
  auto mapping = yaml::read_yaml_mapping(input, options);
  if (mapping && mapping->is_object()) fuzz::expect_yaml_round_trip(mapping->as_object());
  const std::string composed = document_outcome(input, options);
  fuzz::expect_equal(first, composed, "the values read from the events and from the document differ", "events",
                     "document");
  return 0;
}
