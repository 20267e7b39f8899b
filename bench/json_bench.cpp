// Times the snapshot road of the host functions without Python: read a
// snapshot JSON text into RecipeFiles and write it back. Run by
// bench/json_bench.py, which builds this file and compares the figures with
// Python's json module and orjson on the same text.
//
// Usage: json_bench <snapshot.json> <rounds>
// Prints one line per measure: "<name> <best seconds> <median seconds>".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/records.h"

namespace {

template <class F>
void measure(const char* name, int rounds, F&& f) {
  std::vector<double> times;
  for (int k = 0; k < rounds; ++k) {
    auto start = std::chrono::steady_clock::now();
    f();
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%s %.6f %.6f\n", name, times.front(), times[times.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <snapshot.json> <rounds>\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string text = buffer.str();
  const int rounds = std::atoi(argv[2]);

  auto first = host::read_recipe_files_json(text);
  if (!first) {
    std::fprintf(stderr, "%s\n", first.error().c_str());
    return 1;
  }
  std::size_t sink = 0;
  measure("read", rounds, [&] { sink += host::read_recipe_files_json(text)->files.size(); });
  measure("write", rounds, [&] {
    std::string out;
    host::write_recipe_files_json(out, *first);
    sink += out.size();
  });
  measure("read+write", rounds, [&] {
    auto files = host::read_recipe_files_json(text);
    std::string out;
    host::write_recipe_files_json(out, *files);
    sink += out.size();
  });
  return sink == 0 ? 1 : 0;
}
