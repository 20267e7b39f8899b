// The YAML reader over arbitrary bytes: the composed document, the untyped
// value and the failure text, each the same on a second read. A mapping that
// reads is written back as YAML, which must read back to the same mapping.

#include <string>

#include "fuzz_support.h"
#include "json/writer.h"
#include "yaml/reader.h"
#include "yaml/writer.h"

namespace {

std::string outcome(const text::Result<json::JsonValue, yaml::Error>& result, std::string_view input) {
  std::string out;
  if (result) {
    json::write_json(out, *result);
  } else {
    out = "error: " + yaml::yaml_error_text(result.error(), input);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  const yaml::YamlParseOptions options = fuzz::yaml_options_with_small_budgets();
  const std::string first = outcome(yaml::read_yaml_value(input, options), input);
  fuzz::expect_same(first, outcome(yaml::read_yaml_value(input, options), input), "yaml value");
  auto mapping = yaml::read_yaml_mapping(input, options);
  if (mapping && mapping->is_object()) fuzz::expect_yaml_round_trip(mapping->as_object());
  auto document = yaml::read_yaml_document(input, options);
  if (document && *document) (void)yaml::node_to_value(**document, options);
  return 0;
}
