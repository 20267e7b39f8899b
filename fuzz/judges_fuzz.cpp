// The strict judge parse over sources in the fuzzers' tree form (a file that
// was not read is an empty source).

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "judges/parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TreeInput input = fuzz::read_tree(fuzz::as_text(data, size));
  std::vector<records::JudgeSource> sources;
  for (auto& file : input.files.files) sources.push_back({std::move(file.path), file.content.value_or("")});
  auto outcome = [](std::vector<records::JudgeSource> list) {
    auto parsed = judges::parse_judge_definitions(std::move(list));
    if (!parsed) return "error: " + parsed.error();
    std::string out;
    judges::write_parsed_judges_json(out, *parsed);
    return out;
  };
  const std::string first = outcome(sources);
  fuzz::expect_same(first, outcome(std::move(sources)), "parsed judges");
  return 0;
}
