// Times reading a YAML text into a JsonValue (read_yaml_value), and the
// stages on the way: events only, and composed nodes. Run by
// bench/yaml_bench.py, which builds this file and compares the figures with
// PyYAML's C loader (and rapidyaml when it is importable) on the same text.
//
// Usage: yaml_bench <document.yaml> <rounds>
// Prints one line per measure: "<name> <best seconds> <median seconds>".

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_driver.h"
#include "yaml/parser.h"
#include "yaml/reader.h"

using bench::measure;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <document.yaml> <rounds>\n", argv[0]);
    return 2;
  }
  const std::string text = bench::read_file(argv[1]);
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
