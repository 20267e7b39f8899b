// The JSON reader and the record readers over arbitrary bytes. What reads
// must write back to a text that reads again to the same records, and
// writing is idempotent. An object within the YAML nesting limit is also
// written as YAML, which must read back to the same object.

#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "json/reader.h"
#include "json/writer.h"
#include "records/records.h"
#include "template/manifest.h"

namespace {

void value_round_trip(std::string_view input) {
  auto value = json::read_json_value(input);
  if (!value) {
    fuzz::expect_same(json::json_error_text(value.error()), json::json_error_text(json::read_json_value(input).error()),
                      "json failure text");
    return;
  }
  std::string compact;
  json::write_json(compact, *value);
  auto again = json::read_json_value(compact);
  if (!again) {
    std::fprintf(stderr, "written JSON does not read back: %s\n", json::json_error_text(again.error()).c_str());
    std::abort();
  }
  std::string rewritten;
  json::write_json(rewritten, *again);
  fuzz::expect_same(compact, rewritten, "json rewrite");
  if (value->is_object() && fuzz::depth(*value) < 60) fuzz::expect_yaml_round_trip(value->as_object());
  std::string indented;
  json::write_json_indented(indented, *value);
  auto from_indented = json::read_json_value(indented);
  if (!from_indented || !(*from_indented == *again)) {
    std::fprintf(stderr, "indented JSON does not read back to the same value\n");
    std::abort();
  }
}

void snapshot_round_trip(std::string_view input) {
  auto files = records::read_recipe_files_json(input);
  if (!files) return;
  std::string written;
  records::write_recipe_files_json(written, *files);
  auto again = records::read_recipe_files_json(written);
  if (!again || !(*again == *files)) {
    std::fprintf(stderr, "written snapshot does not read back to the same records\n");
    std::abort();
  }
}

void variables_round_trip(std::string_view input) {
  (void)templates::read_supplied_values_json(input);
  auto resolved = templates::read_resolved_variables_json(input);
  if (!resolved) return;
  std::string written;
  templates::write_resolved_variables_json(written, *resolved);
  auto again = templates::read_resolved_variables_json(written);
  if (!again || *again != *resolved) {
    std::fprintf(stderr, "written variables do not read back to the same values\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  value_round_trip(input);
  snapshot_round_trip(input);
  (void)records::read_judge_source_list_json(input);
  variables_round_trip(input);
  return 0;
}
