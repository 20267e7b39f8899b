// The public URL parsing and domain-to-ASCII data run through parse_url.
//
// url.json: our parse has no base, so an entry is counted only when its
// base is null, or when its input carries its own scheme and that scheme is
// not the base's (then the standard never consults the base). Every other
// entry is skipped. A counted entry must agree on failure or success and,
// on success, on href, protocol, username, password, host, hostname, port,
// pathname, search and hash.
//
// idna.json: each domain is parsed as "https://{input}/x"; the host must be
// the expected output, or the parse must fail where the output is null.
//
// known_differences.txt, beside this file, lists the entries where we
// knowingly differ, with the reason; they are not compared, and one that
// starts to agree fails the run so the list stays true.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "json/reader.h"
#include "json/value.h"
#include "url/url.h"

namespace {

using json::JsonValue;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

JsonValue load_suite(const char* name) {
  const std::string text = read_file(std::filesystem::path(RECIPE_CONFORMANCE_DIR) / name);
  auto v = json::read_json_value(text);
  if (!v) {
    ADD_FAILURE() << "cannot read " << name << ": " << json::json_error_text(v.error());
    return json::JsonArray{};
  }
  if (!v->is_array()) {
    ADD_FAILURE() << name << " holds no array";
    return json::JsonArray{};
  }
  return *std::move(v);
}

// The end of the JSON string literal that starts at line[begin] (one past its
// closing quote); npos when there is none.
std::size_t string_literal_end(const std::string& line, std::size_t begin) {
  if (begin >= line.size() || line[begin] != '"') return std::string::npos;
  for (std::size_t i = begin + 1; i < line.size(); ++i) {
    if (line[i] == '\\')
      ++i;
    else if (line[i] == '"')
      return i + 1;
  }
  return std::string::npos;
}

// (suite, input) -> reason. Lines: "url" or "idna", a blank, the input as a
// JSON string, a blank and the reason; '#' starts a comment line.
using KnownDifferences = std::map<std::pair<std::string, std::string>, std::string>;

KnownDifferences load_known_differences() {
  KnownDifferences known;
  const auto path = std::filesystem::path(__FILE__).parent_path() / "known_differences.txt";
  std::istringstream lines(read_file(path));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto blank = line.find(' ');
    const std::size_t end = blank == std::string::npos ? std::string::npos : string_literal_end(line, blank + 1);
    auto input = json::read_json_value(end == std::string::npos ? "" : line.substr(blank + 1, end - blank - 1));
    if (!input || !input->is_string() || end + 1 >= line.size() || line[end] != ' ') {
      ADD_FAILURE() << "malformed known_differences.txt line: " << line;
      continue;
    }
    known[{line.substr(0, blank), input->as_string()}] = line.substr(end + 1);
  }
  return known;
}

// The scheme of a text that starts with one (after the parser's own
// trimming and tab/newline removal), lower-cased; empty otherwise.
std::string own_scheme(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  std::string scheme;
  for (char c : s) {
    if (c == '\t' || c == '\n' || c == '\r') continue;
    const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (scheme.empty() && !alpha) return "";
    if (c == ':') return scheme;
    if (!alpha && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return "";
    scheme.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
  }
  return "";
}

// The URL Standard's getters of a parse result.
std::map<std::string, std::string> getters(const url::Url& u) {
  std::map<std::string, std::string> g;
  g["href"] = url::serialize_url(u);
  g["protocol"] = u.scheme + ":";
  g["username"] = u.username;
  g["password"] = u.password;
  g["hostname"] = u.host.serialized;
  g["port"] = u.port ? std::to_string(*u.port) : "";
  g["host"] = u.host.serialized + (u.port ? ":" + g["port"] : "");
  g["pathname"] = u.path;
  g["search"] = u.query && !u.query->empty() ? "?" + *u.query : "";
  g["hash"] = u.fragment && !u.fragment->empty() ? "#" + *u.fragment : "";
  return g;
}

// Empty when the parse agrees with the entry, else what differs.
std::string compare(const JsonValue& entry, const std::string& input) {
  auto parsed = url::parse_url(input);
  const JsonValue* failure = entry.find("failure");
  const bool expect_failure = failure && failure->is_bool() && failure->as_bool();
  if (expect_failure) return parsed ? "parsed as " + url::serialize_url(*parsed) + ", expected failure" : "";
  if (!parsed) return "failed with \"" + parsed.error() + "\"";
  std::string diff;
  for (const auto& [name, value] : getters(*parsed)) {
    const JsonValue* want = entry.find(name);
    if (want && want->is_string() && want->as_string() != value)
      diff += name + ": got \"" + value + "\", expected \"" + want->as_string() + "\"; ";
  }
  return diff;
}

struct Figures {
  int counted = 0, passed = 0, skipped = 0, differing = 0;
};

void run_suite(const std::string& suite, const JsonValue& entries, const KnownDifferences& known, Figures& figures,
               bool (*counts)(const JsonValue&), std::string (*input_of)(const JsonValue&),
               std::string (*check)(const JsonValue&)) {
  for (const JsonValue& entry : entries.as_array()) {
    const JsonValue* input = entry.find("input");
    if (!input || !input->is_string()) {
      ADD_FAILURE() << suite << ": entry without input";
      continue;
    }
    if (!counts(entry)) {
      ++figures.skipped;
      continue;
    }
    ++figures.counted;
    const std::string diff = check(entry);
    auto it = known.find({suite, input->as_string()});
    if (it != known.end()) {
      ++figures.differing;
      EXPECT_FALSE(diff.empty()) << suite << " " << input_of(entry)
                                 << ": listed in known_differences.txt but now agrees";
      continue;
    }
    if (diff.empty())
      ++figures.passed;
    else
      ADD_FAILURE() << suite << " " << input_of(entry) << ": " << diff;
  }
}

void report(const std::string& suite, const Figures& f) {
  std::cout << suite << ": " << f.counted << " counted, " << f.passed << " passed, " << f.differing
            << " known differences, " << f.skipped << " skipped (relative to their base)\n";
}

TEST(UrlConformance, UrlTestData) {
  const JsonValue entries = load_suite("url.json");
  const KnownDifferences known = load_known_differences();
  Figures figures;
  run_suite(
      "url", entries, known, figures,
      [](const JsonValue& e) {
        const JsonValue* base = e.find("base");
        if (!base || base->is_null()) return true;
        const std::string scheme = own_scheme(e.find("input")->as_string());
        return !scheme.empty() && base->is_string() && scheme != own_scheme(base->as_string());
      },
      [](const JsonValue& e) { return e.find("input")->as_string(); },
      [](const JsonValue& e) { return compare(e, e.find("input")->as_string()); });
  report("url.json", figures);
  EXPECT_GT(figures.counted, 300);
  EXPECT_EQ(figures.counted, figures.passed + figures.differing);
}

TEST(UrlConformance, DomainToAscii) {
  const JsonValue entries = load_suite("idna.json");
  const KnownDifferences known = load_known_differences();
  Figures figures;
  run_suite(
      "idna", entries, known, figures, [](const JsonValue&) { return true; },
      [](const JsonValue& e) { return e.find("input")->as_string(); },
      [](const JsonValue& e) -> std::string {
        const JsonValue* output = e.find("output");
        auto parsed = url::parse_url("https://" + e.find("input")->as_string() + "/x");
        if (!output || output->is_null())
          return parsed ? "host \"" + parsed->host.serialized + "\", expected failure" : "";
        if (!parsed) return "failed with \"" + parsed.error() + "\", expected \"" + output->as_string() + "\"";
        if (parsed->host.serialized != output->as_string())
          return "host \"" + parsed->host.serialized + "\", expected \"" + output->as_string() + "\"";
        return "";
      });
  report("idna.json", figures);
  EXPECT_EQ(figures.counted, figures.passed + figures.differing);
}

}  // namespace
