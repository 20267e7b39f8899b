// The judge definition schema takes no input; this target proves that it is
// the same text on every call and reads as JSON. It ignores the fuzzer's data.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "json/reader.h"
#include "judges/schema.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) {
  static const std::string first = judges::judge_definition_schema();
  const std::string schema = judges::judge_definition_schema();
  fuzz::expect_same(first, schema, "judge schema");
  auto value = json::read_json_value(schema);
  if (!value || !value->is_object()) {
    std::fprintf(stderr, "the judge schema does not read as a JSON object\n");
    std::abort();
  }
  return 0;
}
