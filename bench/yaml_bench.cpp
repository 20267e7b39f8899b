// Times reading a YAML text into a JsonValue (read_yaml_value), and the
// stages on the way: events only, and composed nodes. Run by
// bench/yaml_bench.py, which builds this file and compares the figures with
// PyYAML's C loader (and rapidyaml when it is importable) on the same text.
//
// Usage: yaml_bench <document.yaml> <rounds>
// Prints one line per measure: "<name> <best seconds> <median seconds>".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "yaml/events.h"
#include "yaml/reader.h"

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
    std::fprintf(stderr, "usage: %s <document.yaml> <rounds>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  const int rounds = std::atoi(argv[2]);
  const yaml::YamlParseOptions options = yaml::default_yaml_options();

  auto check = yaml::read_yaml_value(text, options);
  if (!check) {
    std::fprintf(stderr, "%s\n", yaml::yaml_error_text(check.error(), text).c_str());
    return 1;
  }
  measure("events", rounds, [&] {
    yaml::detail::EventStream stream;
    auto r = yaml::detail::parse_events(text, options, stream);
    if (!r) std::abort();
  });
  measure("nodes", rounds, [&] {
    auto r = yaml::read_yaml_document(text, options);
    if (!r) std::abort();
  });
  measure("value", rounds, [&] {
    auto r = yaml::read_yaml_value(text, options);
    if (!r) std::abort();
  });
  return 0;
}
