// Times the snapshot road of the host functions without Python: read a
// snapshot JSON text into RecipeFiles and write it back. Run by
// bench/json_bench.py, which builds this file and compares the figures with
// Python's json module and orjson on the same text.
//
// Usage: json_bench <snapshot.json> <rounds>
// Prints one line per measure: "<name> <best seconds> <median seconds>".

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_driver.h"
#include "records/records.h"

using bench::measure;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <snapshot.json> <rounds>\n", argv[0]);
    return 2;
  }
  const std::string text = bench::read_file(argv[1]);
  const int rounds = std::atoi(argv[2]);

  auto first = records::read_recipe_files_json(text);
  if (!first) {
    std::fprintf(stderr, "%s\n", first.error().c_str());
    return 1;
  }
  std::size_t sink = 0;
  measure("read", rounds, [&] { sink += records::read_recipe_files_json(text)->files.size(); });
  measure("write", rounds, [&] {
    std::string out;
    records::write_recipe_files_json(out, *first);
    sink += out.size();
  });
  measure("read+write", rounds, [&] {
    auto files = records::read_recipe_files_json(text);
    std::string out;
    records::write_recipe_files_json(out, *files);
    sink += out.size();
  });
  return sink == 0 ? 1 : 0;
}
