// Variable resolution: the input is a template.yaml, a line "%%" and the
// supplied values as JSON (an empty object when the line is missing).

#include <string>

#include "fuzz_support.h"
#include "template/manifest.h"
#include "template/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  const std::size_t split = input.find("\n%%\n");
  const std::string_view manifest_yaml = input.substr(0, split);
  const std::string_view supplied_json = split == std::string_view::npos ? "{}" : input.substr(split + 4);
  auto manifest = templates::parse_template_manifest(manifest_yaml);
  if (!manifest) return 0;
  auto supplied = templates::read_supplied_values_json(supplied_json);
  if (!supplied) return 0;
  auto outcome = [&] {
    auto resolved = templates::resolve_variables(*manifest, *supplied, fuzz::kByteBudget);
    if (!resolved) return "error: " + resolved.error();
    std::string out;
    templates::write_resolved_variables_json(out, *resolved);
    return out;
  };
  fuzz::expect_same(outcome(), outcome(), "resolved variables");
  return 0;
}
