#pragma once
// What the C++ benchmark drivers share: reading the input file and timing a
// step over rounds, printed as "<name> <best seconds> <median seconds>" for
// the Python script that builds and runs the driver.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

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

}  // namespace bench
