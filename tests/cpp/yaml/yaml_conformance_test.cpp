// The public YAML test suite, run as data: every case that must be refused is
// refused by the parser, and the parser events of the valid cases match the
// suite's event lines. Valid cases known to differ are listed, each with its
// reason, in yaml_conformance_skips.txt next to this file; the list must stay
// exact (a listed case that now matches fails the test too).

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "yaml/composer.h"
#include "yaml/events.h"
#include "yaml/parser.h"
#include "yaml/reader.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string here_dir() {
  std::string f = __FILE__;
  return f.substr(0, f.find_last_of('/'));
}

std::map<std::string, std::string> read_skips() {
  std::map<std::string, std::string> out;
  std::istringstream in(read_file(here_dir() + "/yaml_conformance_skips.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto sp = line.find(' ');
    out[line.substr(0, sp)] = sp == std::string::npos ? "" : line.substr(sp + 1);
  }
  return out;
}

struct Outcome {
  bool ok = false;
  std::string events;
  std::string error;
};

Outcome run(const std::string& input) {
  yaml::detail::EventStream stream;
  auto r = yaml::detail::parse_events(input, yaml::default_yaml_options(), stream);
  Outcome o;
  o.ok = r.has_value();
  for (const auto& e : stream.events) o.events += yaml::detail::event_line(stream, e) + "\n";
  if (!r) {
    o.error = r.error().message;
    if (r.error().mark) {
      o.error += " at " + std::to_string(r.error().mark->line) + ":" + std::to_string(r.error().mark->column);
    }
  }
  return o;
}

TEST(YamlConformance, Suite) {
  auto text = read_file(std::string(RECIPE_CONFORMANCE_DIR) + "/yaml.json");
  ASSERT_FALSE(text.empty());
  auto doc = json::read_json_value(text);
  ASSERT_TRUE(doc.has_value());
  const auto skips = read_skips();

  std::size_t valid = 0, matched = 0;
  std::set<std::string> differing;
  for (const auto& c : doc->as_array()) {
    const std::string id = c.find("id")->as_string();
    const std::string input = c.find("yaml")->as_string();
    const bool error = c.find("error")->as_bool();
    SCOPED_TRACE(id + ": " + c.find("name")->as_string());
    Outcome o = run(input);
    if (error) {
      EXPECT_FALSE(o.ok) << "accepted a case that must be refused:\n" << input << "\n---\n" << o.events;
      continue;
    }
    ++valid;
    const auto* events = c.find("events");
    bool same = o.ok && events && events->is_string() && o.events == events->as_string();
    if (same) {
      ++matched;
      EXPECT_EQ(skips.count(id), 0u) << "listed as differing but matches now";
    } else {
      differing.insert(id);
      EXPECT_EQ(skips.count(id), 1u) << "events differ:\n"
                                     << input << "\n--- expected\n"
                                     << (events && events->is_string() ? events->as_string() : "") << "--- got\n"
                                     << o.events << o.error;
    }
  }
  EXPECT_GE(matched * 100, valid * 95) << matched << " of " << valid << " valid cases match";
  std::printf("yaml conformance: %zu of %zu valid cases give the expected events\n", matched, valid);
}

// read_yaml_value takes a quicker road than composing nodes and converting
// them: over every input of the suite both must give the same outcome, and
// wherever the quick road from the events gives a value, it must be the
// value of the composed document. The quick road must be the one taken for
// most documents, or the comparison would say little.
TEST(YamlConformance, ValueRoadsAgree) {
  auto text = read_file(std::string(RECIPE_CONFORMANCE_DIR) + "/yaml.json");
  auto doc = json::read_json_value(text);
  ASSERT_TRUE(doc.has_value());
  const auto options = yaml::default_yaml_options();
  auto outcome = [](const auto& r) {
    if (!r) return "error: " + r.error().message;
    std::string out;
    json::write_json(out, *r);
    return out;
  };
  std::size_t documents = 0, quick_taken = 0, mapping_roots = 0, carried = 0;
  for (const auto& c : doc->as_array()) {
    const std::string input = c.find("yaml")->as_string();
    SCOPED_TRACE(c.find("id")->as_string());
    auto quick = yaml::read_yaml_value(input, options);
    auto nodes = yaml::read_yaml_document(input, options);
    text::Result<json::JsonValue, yaml::Error> slow =
        !nodes    ? text::Result<json::JsonValue, yaml::Error>(text::unexpected(nodes.error()))
        : !*nodes ? text::Result<json::JsonValue, yaml::Error>(json::JsonValue(nullptr))
                  : yaml::node_to_value(**nodes, options);
    EXPECT_EQ(outcome(quick), outcome(slow));

    // Read again with every key of a mapping root asked for as a value: the
    // values built straight from the events must not change the outcome.
    if (nodes && *nodes && (*nodes)->kind == yaml::NodeKind::mapping) {
      ++mapping_roots;
      std::vector<std::string> keys;
      for (const auto& [key, value] : (*nodes)->entries) keys.push_back(key.text);
      const std::vector<std::string_view> views(keys.begin(), keys.end());
      auto hinted = yaml::read_yaml_document(input, options, views);
      ASSERT_TRUE(hinted.has_value() && hinted->has_value()) << input;
      for (const auto& [key, value] : (*hinted)->entries) carried += value.value != nullptr;
      EXPECT_EQ(outcome(yaml::node_to_value(**hinted, options)), outcome(slow)) << input;
    }

    yaml::detail::EventStream stream;
    if (!yaml::detail::parse_events(input, options, stream) || stream.documents != 1) continue;
    ++documents;
    auto direct = yaml::detail::compose_value(stream, options);
    if (!direct) continue;
    ++quick_taken;
    auto composed = yaml::detail::compose_document(stream, options);
    ASSERT_TRUE(composed.has_value() && composed->has_value()) << "the quick road read a document that fails:\n"
                                                               << input;
    auto converted = yaml::node_to_value(**composed, options);
    ASSERT_TRUE(converted.has_value()) << converted.error().message << "\n" << input;
    EXPECT_EQ(outcome(text::Result<json::JsonValue, yaml::Error>(std::move(*direct))), outcome(converted));
  }
  EXPECT_GE(quick_taken * 100, documents * 80) << quick_taken << " of " << documents << " documents";
  std::printf("yaml conformance: the quick road read %zu of %zu single documents\n", quick_taken, documents);
  EXPECT_GE(carried, mapping_roots / 4) << carried << " values carried in " << mapping_roots << " mapping roots";
  std::printf("yaml conformance: %zu values of %zu mapping roots read straight as values\n", carried, mapping_roots);
}

}  // namespace
