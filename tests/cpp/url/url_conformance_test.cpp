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

#include "url/test_json.h"
#include "url/url.h"

namespace {

using testjson::Value;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

Value load_suite(const char* name) {
  const std::string text = read_file(std::filesystem::path(RECIPE_CONFORMANCE_DIR) / name);
  auto v = testjson::Reader(text).document();
  if (!v || v->kind != Value::Kind::array) {
    ADD_FAILURE() << "cannot read " << name;
    return {};
  }
  return *v;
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
    std::string_view rest;
    auto input = blank == std::string::npos
                     ? std::nullopt
                     : testjson::Reader::string_literal(std::string_view(line).substr(blank + 1), rest);
    if (!input || rest.size() < 2 || rest[0] != ' ') {
      ADD_FAILURE() << "malformed known_differences.txt line: " << line;
      continue;
    }
    known[{line.substr(0, blank), *input}] = std::string(rest.substr(1));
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
std::string compare(const Value& entry, const std::string& input) {
  auto parsed = url::parse_url(input);
  const Value* failure = entry.find("failure");
  const bool expect_failure = failure && failure->kind == Value::Kind::boolean && failure->boolean;
  if (expect_failure) return parsed ? "parsed as " + url::serialize_url(*parsed) + ", expected failure" : "";
  if (!parsed) return "failed with \"" + parsed.error() + "\"";
  std::string diff;
  for (const auto& [name, value] : getters(*parsed)) {
    const Value* want = entry.find(name);
    if (want && want->is_string() && want->string != value)
      diff += name + ": got \"" + value + "\", expected \"" + want->string + "\"; ";
  }
  return diff;
}

struct Figures {
  int counted = 0, passed = 0, skipped = 0, differing = 0;
};

void run_suite(const std::string& suite, const Value& entries, const KnownDifferences& known, Figures& figures,
               bool (*counts)(const Value&), std::string (*input_of)(const Value&),
               std::string (*check)(const Value&)) {
  for (const Value& entry : entries.array) {
    const Value* input = entry.find("input");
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
    auto it = known.find({suite, input->string});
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
  const Value entries = load_suite("url.json");
  const KnownDifferences known = load_known_differences();
  Figures figures;
  run_suite(
      "url", entries, known, figures,
      [](const Value& e) {
        const Value* base = e.find("base");
        if (!base || base->is_null()) return true;
        const std::string scheme = own_scheme(e.find("input")->string);
        return !scheme.empty() && base->is_string() && scheme != own_scheme(base->string);
      },
      [](const Value& e) { return e.find("input")->string; },
      [](const Value& e) { return compare(e, e.find("input")->string); });
  report("url.json", figures);
  EXPECT_GT(figures.counted, 300);
  EXPECT_EQ(figures.counted, figures.passed + figures.differing);
}

TEST(UrlConformance, DomainToAscii) {
  const Value entries = load_suite("idna.json");
  const KnownDifferences known = load_known_differences();
  Figures figures;
  run_suite(
      "idna", entries, known, figures, [](const Value&) { return true; },
      [](const Value& e) { return e.find("input")->string; },
      [](const Value& e) -> std::string {
        const Value* output = e.find("output");
        auto parsed = url::parse_url("https://" + e.find("input")->string + "/x");
        if (!output || output->is_null())
          return parsed ? "host \"" + parsed->host.serialized + "\", expected failure" : "";
        if (!parsed) return "failed with \"" + parsed.error() + "\", expected \"" + output->string + "\"";
        if (parsed->host.serialized != output->string)
          return "host \"" + parsed->host.serialized + "\", expected \"" + output->string + "\"";
        return "";
      });
  report("idna.json", figures);
  EXPECT_EQ(figures.counted, figures.passed + figures.differing);
}

}  // namespace
