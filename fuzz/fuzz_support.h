#pragma once
// Helpers shared by the fuzz targets: a plain-text form of a snapshot that a
// fuzzer can mutate without breaking JSON escapes, and the check that an
// operation gives the same output when it is run twice on the same input.
//
// Tree form, one entry per marker line:
//
//   %%f <path>     a file; its content runs from the next line up to the line
//                  break before the next marker line (or the end)
//   %%n <path>     a file the host did not read (content null)
//   %%d <path>     a directory
//
// Text before the first marker line is the operation's extra argument (the
// variables JSON of a render, the slug and name of the identity rewrite).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "json/value.h"
#include "json/writer.h"
#include "records/records.h"
#include "yaml/reader.h"
#include "yaml/writer.h"

namespace fuzz {

// The byte budgets of one call (YAML scalar, tag and comment bytes,
// placeholder output) cost tens of MiB of work at their edge, which a
// sanitized build that runs each input several times cannot do within the
// fuzzer's time-out. The targets that can set them use this smaller budget,
// so that inputs at and past the edge stay cheap; the real values are tested
// in the unit and pytest suites.
inline constexpr std::size_t kByteBudget = std::size_t{1} << 20;

inline yaml::YamlParseOptions yaml_options_with_small_budgets() {
  yaml::YamlParseOptions options = yaml::default_yaml_options();
  options.scalar_byte_limit = kByteBudget;
  options.tag_byte_limit = kByteBudget;
  options.comment_byte_limit = kByteBudget;
  return options;
}

struct TreeInput {
  std::string_view extra;
  records::RecipeFiles files;
};

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline TreeInput read_tree(std::string_view input) {
  TreeInput out;
  auto marker_at = [&](std::size_t pos) {
    return input.size() - pos >= 4 && input[pos] == '%' && input[pos + 1] == '%' &&
           (input[pos + 2] == 'f' || input[pos + 2] == 'n' || input[pos + 2] == 'd') && input[pos + 3] == ' ';
  };
  // The first marker line that starts at or after `from`, which is always
  // the start of a line; the input's size when there is none.
  auto next_marker = [&](std::size_t from) {
    for (std::size_t p = from; p < input.size();) {
      if (marker_at(p)) return p;
      std::size_t line_feed = input.find('\n', p);
      if (line_feed == std::string_view::npos) break;
      p = line_feed + 1;
    }
    return input.size();
  };
  std::size_t pos = next_marker(0);
  out.extra = pos == input.size() ? input : input.substr(0, pos == 0 ? 0 : pos - 1);
  while (pos < input.size()) {
    const char kind = input[pos + 2];
    std::size_t line_end = input.find('\n', pos);
    if (line_end == std::string_view::npos) line_end = input.size();
    std::string path(input.substr(pos + 4, line_end - pos - 4));
    std::size_t body = line_end < input.size() ? line_end + 1 : input.size();
    std::size_t next = next_marker(body);
    std::size_t body_end = next < input.size() ? next - 1 : input.size();
    if (body_end < body) body_end = body;
    if (kind == 'd') {
      out.files.directories.push_back(std::move(path));
    } else if (kind == 'n') {
      out.files.files.push_back({std::move(path), std::nullopt});
    } else {
      out.files.files.push_back({std::move(path), std::string(input.substr(body, body_end - body))});
    }
    pos = next;
  }
  return out;
}

// Stops the run when two outputs that must agree differ, printing the
// problem and both outputs under their names.
inline void expect_equal(const std::string& a, const std::string& b, const char* problem, const char* a_name,
                         const char* b_name) {
  if (a == b) return;
  std::fprintf(stderr, "%s\n--- %s\n%s\n--- %s\n%s\n", problem, a_name, a.c_str(), b_name, b.c_str());
  std::abort();
}

// Stops the run when two outputs of the same input differ.
inline void expect_same(const std::string& first, const std::string& second, const char* what) {
  expect_equal(first, second, (std::string(what) + ": two runs on the same input differ").c_str(), "first", "second");
}

// Nesting depth of a value: 0 for a scalar.
inline int depth(const json::JsonValue& v) {
  int deepest = 0;
  if (v.is_array()) {
    for (const auto& item : v.as_array()) deepest = std::max(deepest, depth(item));
    return deepest + 1;
  }
  if (v.is_object()) {
    for (const auto& [key, item] : v.as_object()) deepest = std::max(deepest, depth(item));
    return deepest + 1;
  }
  return 0;
}

// The YAML writer's promise: what it writes, our reader reads back to the
// same mapping. A mapping it refuses (a text that is not UTF-8, or one past
// the reader's budgets) is let be.
inline void expect_yaml_round_trip(const json::JsonObject& mapping) {
  const yaml::YamlParseOptions options = yaml::default_yaml_options();
  auto written = yaml::write_yaml_mapping(mapping, options, std::numeric_limits<std::size_t>::max());
  if (!written) return;
  auto again = yaml::read_yaml_mapping(*written, options);
  if (again && again->is_object() && again->as_object() == mapping) return;
  std::string expected;
  json::write_json(expected, json::JsonValue(mapping));
  std::string got = again ? std::string() : yaml::yaml_error_text(again.error(), *written);
  if (again) json::write_json(got, *again);
  std::fprintf(stderr, "written YAML does not read back\n--- mapping\n%s\n--- YAML\n%s--- read back\n%s\n",
               expected.c_str(), written->c_str(), got.c_str());
  std::abort();
}

}  // namespace fuzz
