// The recipe check over a snapshot read from arbitrary JSON text: the road
// of check_recipe_files_json without the host.

#include <string>

#include "check/check.h"
#include "fuzz_support.h"
#include "records/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto snapshot = records::read_recipe_files_json(fuzz::as_text(data, size));
  if (!snapshot) return 0;
  std::string first;
  records::write_check_report_json(first, check::check_recipe(*snapshot));
  std::string second;
  records::write_check_report_json(second, check::check_recipe(std::move(*snapshot)));
  fuzz::expect_same(first, second, "check report");
  return 0;
}
