// The recipe check over a snapshot in the fuzzers' tree form, so that the
// mutations land in package.json, agent, skill and judge files directly.

#include <string>

#include "check/check.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TreeInput input = fuzz::read_tree(fuzz::as_text(data, size));
  std::string first;
  records::write_check_report_json(first, check::check_recipe(input.files));
  std::string second;
  records::write_check_report_json(second, check::check_recipe(std::move(input.files)));
  fuzz::expect_same(first, second, "check report");
  return 0;
}
