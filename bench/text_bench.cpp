// Times the full lower-case mapping of the text layer against ICU's
// (CaseMap::utf8ToLower in the root locale, which gives the same forms) on
// one text, mapped whole and word by word (the words between spaces, one
// call each, as short names are mapped). Run by bench/text_bench.py, which
// builds this file and makes the texts.
//
// Usage: text_bench <text file> <rounds>
// Prints one line per measure: "<name> <best seconds> <median seconds>".

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tools/unicode_tables/icu_reference.h"
#include "bench_driver.h"
#include "text/unicode.h"

using bench::measure;

namespace {

std::string icu_lower(const std::string& s) {
  std::string out;
  icu_reference::to_lower(s, out);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <text file> <rounds>\n", argv[0]);
    return 2;
  }
  const std::string text = bench::read_file(argv[1]);
  const int rounds = std::atoi(argv[2]);
  if (text::to_lower_full(text) != icu_lower(text)) {
    std::fprintf(stderr, "the two lower-case forms differ\n");
    return 1;
  }
  std::vector<std::string> words;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::size_t sink = 0;
  measure("ours", rounds, [&] { sink += text::to_lower_full(text).size(); });
  measure("icu", rounds, [&] { sink += icu_lower(text).size(); });
  measure("ours_words", rounds, [&] {
    for (const std::string& w : words) sink += text::to_lower_full(w).size();
  });
  measure("icu_words", rounds, [&] {
    for (const std::string& w : words) sink += icu_lower(w).size();
  });
  return sink == 0 ? 1 : 0;
}
