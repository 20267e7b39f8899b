// template.yaml over arbitrary text: the manifest's JSON or its one message.

#include <string>

#include "fuzz_support.h"
#include "template/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  auto outcome = [&] {
    auto manifest = templates::parse_template_manifest(input);
    if (!manifest) return "error: " + manifest.error();
    std::string out;
    templates::write_template_manifest_json(out, *manifest);
    return out;
  };
  fuzz::expect_same(outcome(), outcome(), "template manifest");
  return 0;
}
