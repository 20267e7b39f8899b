// The boundary records: snapshot and judge-source readers (both record
// forms, field rules, failure texts with positions) and the compact writers.

#include "records/records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using records::CheckReport;
using records::Diagnostic;
using records::RecipeFile;
using records::RecipeFiles;
using records::Span;

// The failure text, or the snapshot written back.
std::string snapshot(std::string_view input) {
  // Returns the written snapshot on success, or the failure text in its place, so a row's expected
  // string can be either one.
  auto r = records::read_recipe_files_json(input);
  if (!r) return r.error();
  std::string out;
  records::write_recipe_files_json(out, *r);
  return out;
}

// Joins each source as "(path|content)" so the count, order and both texts show up in one string.
std::string sources(std::string_view input) {
  auto r = records::read_judge_source_list_json(input);
  if (!r) return r.error();
  std::string out;
  for (const auto& s : *r) out += "(" + s.path + "|" + s.content + ")";
  return out;
}

struct Row {
  std::string input;
  std::string expected;
};

// The written form of a snapshot with no entries. directories is always written, even when the
// input left it out.
constexpr const char* kEmpty = "{\"files\":[],\"directories\":[]}";

TEST(RecipeFilesJson, Reads) {
  const Row rows[] = {
      {"{\"files\":[]}", kEmpty},
      {" {\"files\" : [ ] } \n\t\r ", kEmpty},
      {"{\"files\":[{\"path\":\"a\"}]}", "{\"files\":[{\"path\":\"a\",\"content\":null}],\"directories\":[]}"},
      {"{\"files\":[[\"a\",null]]}", "{\"files\":[{\"path\":\"a\",\"content\":null}],\"directories\":[]}"},
      {"{\"directories\":[\"d\",\"d\"],\"files\":[[\"b\",\"x\"],{\"content\":\"y\",\"path\":\"a\"}]}",
       "{\"files\":[{\"path\":\"b\",\"content\":\"x\"},{\"path\":\"a\",\"content\":\"y\"}],\"directories\":[\"d\","
       "\"d\"]}"},
      // Array form: the files alone, or files and directories.
      {"[[]]", kEmpty},
      {"[[],[\"d\"]]", "{\"files\":[],\"directories\":[\"d\"]}"},
      // Keys compare after unescaping and with letter case.
      {"{\"fi\\u006ces\":[]}", kEmpty},
      {"{\"Files\":5,\"files\":[]}", kEmpty},
      // Unknown keys take any well-formed value, however nested.
      {"{\"x\":{\"y\":[1,-2.5e3,{\"z\":null}],\"w\":\"\\u00e9\"},\"files\":[{\"path\":\"a\",\"size\":3}]}",
       "{\"files\":[{\"path\":\"a\",\"content\":null}],\"directories\":[]}"},
      {"{\"files\":[],\"x\":1e999}", kEmpty},
      // Texts come back as they were, escapes and all.
      {"{\"files\":[{\"path\":\"a\\\"b\\/c\",\"content\":\"l1\\nl2\\t\\u0001\xC3\xA9\"}]}",
       "{\"files\":[{\"path\":\"a\\\"b/c\",\"content\":\"l1\\nl2\\t\\u0001\xC3\xA9\"}],\"directories\":[]}"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(snapshot(row.input), row.expected);
  }
}

// Each failure ends with "at line L column C", where the column is the byte last read. "{}"
// reports column 2, its closing brace; "null" reports column 4, its final byte; an empty input
// reports column 0.
TEST(RecipeFilesJson, Failures) {
  const Row rows[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"{}", "missing field `files` at line 1 column 2"},
      {"{ \"directories\": [] }", "missing field `files` at line 1 column 21"},
      {"[]", "invalid length 0, expected struct RecipeFiles with 2 elements at line 1 column 2"},
      {"[[],[],[]]", "trailing characters at line 1 column 8"},
      {"[[],[],]", "trailing comma at line 1 column 8"},
      {"\"x\"", "invalid type: string \"x\", expected struct RecipeFiles at line 1 column 3"},
      {"null", "invalid type: null, expected struct RecipeFiles at line 1 column 4"},
      {"5", "invalid type: integer `5`, expected struct RecipeFiles at line 1 column 1"},
      {"x", "expected value at line 1 column 1"},
      {"{\"files\":[]} x", "trailing characters at line 1 column 14"},
      {"{\"files\":[]}{}", "trailing characters at line 1 column 13"},
      // A repeated field fails on its key, even when the first value was good.
      {"{\"files\":[{\"path\":\"a\"}],\"files\":[]}", "duplicate field `files` at line 1 column 31"},
      {"{\"files\":[] , \"files\" : 5}", "duplicate field `files` at line 1 column 22"},
      {"{\"files\":[{\"path\":\"a\",\"content\":null,\"content\":\"x\"}]}",
       "duplicate field `content` at line 1 column 46"},
      {"{\"files\":[],\"directories\":[],\"directories\":1}", "duplicate field `directories` at line 1 column 42"},
      // Lists.
      {"{\"files\":null}", "invalid type: null, expected a sequence at line 1 column 13"},
      {"{\"files\":{}}", "invalid type: map, expected a sequence at line 1 column 9"},
      {"{\"files\":[],\"directories\":null}", "invalid type: null, expected a sequence at line 1 column 30"},
      {"{\"files\":[],\"directories\":[\"a\",1.0]}",
       "invalid type: floating point `1.0`, expected a string at line 1 column 34"},
      // Files.
      {"{\"files\":[5]}", "invalid type: integer `5`, expected struct RecipeFile at line 1 column 11"},
      {"{\"files\":[{}]}", "missing field `path` at line 1 column 12"},
      {"{\"files\":[{\"content\":\"x\"}]}", "missing field `path` at line 1 column 25"},
      {"{\"files\":[{\"path\":null}]}", "invalid type: null, expected a string at line 1 column 22"},
      {"{\"files\":[{\"path\":\"a\",\"content\":true}]}",
       "invalid type: boolean `true`, expected a string at line 1 column 36"},
      {"{\"files\":[{\"path\":\"a\",\"content\":[]}]}",
       "invalid type: sequence, expected a string at line 1 column 32"},
      {"{\"files\":[[]]}", "invalid length 0, expected struct RecipeFile with 2 elements at line 1 column 12"},
      {"{\"files\":[[\"a\"]]}", "invalid length 1, expected struct RecipeFile with 2 elements at line 1 column 15"},
      {"{\"files\":[[\"a\",null,null]]}", "trailing characters at line 1 column 21"},
      // Syntax inside the records and inside skipped values.
      {"{\"files\":[],}", "trailing comma at line 1 column 13"},
      {"{\"files\":[{\"path\":\"a\"},]}", "trailing comma at line 1 column 24"},
      {"{\"files\":[],\"x\":[1,]}", "trailing comma at line 1 column 20"},
      {"{\"files\":[],\"x\":tru}", "expected ident at line 1 column 20"},
      {"{\"files\" []}", "expected `:` at line 1 column 10"},
      {"{files:[]}", "key must be a string at line 1 column 2"},
      {"{\"files\":[]", "EOF while parsing an object at line 1 column 11"},
      // Later lines count their own bytes.
      {"{\n  \"files\": [\n    {\"path\": 1}\n  ]\n}",
       "invalid type: integer `1`, expected a string at line 3 column 14"},
      {"{\n  \"files\": []\n}\n#", "trailing characters at line 4 column 1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(snapshot(row.input), row.expected);
  }
}

// The nesting limit counts the record levels and every level of a skipped
// value: the snapshot object, the skipped arrays, up to 127 in all.
TEST(RecipeFilesJson, NestingLimitCoversSkippedValues) {
  // `levels` nested arrays inside an unknown key. With the snapshot object, 126 of them make 127
  // levels, which is allowed. With 127 the last `[` is the 128th level, at column 16 + 127 = 143,
  // since `{"files":[],"x":` is 16 bytes.
  auto with_extra = [](int levels) {
    return "{\"files\":[],\"x\":" + std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']') + "}";
  };
  EXPECT_EQ(snapshot(with_extra(126)), kEmpty);
  EXPECT_EQ(snapshot(with_extra(127)), "recursion limit exceeded at line 1 column 143");

  // A file record sits three levels down: object, files array, file object.
  std::string deep_file = "{\"files\":[{\"path\":\"a\",\"x\":" + std::string(124, '[') + std::string(124, ']') + "}]}";
  // The 26-byte prefix opens three levels, so 124 arrays reach 127 levels. With 125 the failing
  // `[` sits at column 26 + 125 = 151.
  EXPECT_EQ(snapshot(deep_file), "{\"files\":[{\"path\":\"a\",\"content\":null}],\"directories\":[]}");
  deep_file = "{\"files\":[{\"path\":\"a\",\"x\":" + std::string(125, '[') + std::string(125, ']') + "}]}";
  EXPECT_EQ(snapshot(deep_file), "recursion limit exceeded at line 1 column 151");

  // The input is never closed, but the limit is hit at the 127th `[` (column 5 + 127 = 132),
  // before the end of input is reached.
  EXPECT_EQ(snapshot("{\"x\":" + std::string(100000, '[')), "recursion limit exceeded at line 1 column 132");
}

// Unlike a RecipeFile, a judge source requires content and refuses null. Unknown keys such as
// "extra" are skipped.
TEST(JudgeSourceListJson, Reads) {
  const Row rows[] = {
      {"[]", ""},
      {"[{\"path\":\"a.yaml\",\"content\":\"x\"},[\"b.yaml\",\"y\"]]", "(a.yaml|x)(b.yaml|y)"},
      {"[{\"content\":\"x\",\"extra\":[{}],\"path\":\"p\"}]", "(p|x)"},
      {"{}", "invalid type: map, expected a sequence at line 1 column 0"},
      {"null", "invalid type: null, expected a sequence at line 1 column 4"},
      {"[{}]", "missing field `path` at line 1 column 3"},
      {"[{\"path\":\"a\"}]", "missing field `content` at line 1 column 13"},
      {"[{\"path\":\"a\",\"content\":null}]", "invalid type: null, expected a string at line 1 column 27"},
      {"[[\"a\"]]", "invalid length 1, expected struct JudgeSource with 2 elements at line 1 column 6"},
      {"[\"a\"]", "invalid type: string \"a\", expected struct JudgeSource at line 1 column 4"},
      {"[{\"path\":\"a\",\"path\":\"b\"}]", "duplicate field `path` at line 1 column 19"},
      {"[] []", "trailing characters at line 1 column 4"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(sources(row.input), row.expected);
  }
}

// The writer appends to the text it is given, as the kept ">" prefix shows. Reading the output
// back and writing it again must give the same bytes.
TEST(RecordWriters, Snapshot) {
  RecipeFiles files;
  files.files = {RecipeFile{"a/b.md", "x\n\"y\""}, RecipeFile{"c", std::nullopt}};
  files.directories = {"a", "e"};
  std::string out = ">";
  records::write_recipe_files_json(out, files);
  EXPECT_EQ(out,
            ">{\"files\":[{\"path\":\"a/b.md\",\"content\":\"x\\n\\\"y\\\"\"},{\"path\":\"c\",\"content\":null}],"
            "\"directories\":[\"a\",\"e\"]}");
  EXPECT_EQ(snapshot(out.substr(1)), out.substr(1));

  std::string empty;
  records::write_recipe_files_json(empty, RecipeFiles{});
  EXPECT_EQ(empty, kEmpty);
}

// resources is left out when empty. When present it is written in key order, agents before skills,
// whatever the insertion order. A diagnostic's absent span and help are left out rather than
// written as null. The span column goes up to the full u64 maximum.
TEST(RecordWriters, Report) {
  CheckReport report;
  std::string out;
  records::write_check_report_json(out, report);
  EXPECT_EQ(out, "{\"valid\":true,\"diagnostics\":[]}");

  report.valid = false;
  report.diagnostics = {
      Diagnostic{"package.manifest_missing", "package.json", std::nullopt, "no \"package.json\"", std::nullopt},
      Diagnostic{"agent.yaml_malformed", "agents/a.yaml", Span{3, 18446744073709551615ULL}, "bad", "fix it"},
  };
  report.resources = {{"skills", 2}, {"agents", 0}};
  out.clear();
  records::write_check_report_json(out, report);
  EXPECT_EQ(out,
            "{\"valid\":false,\"diagnostics\":["
            "{\"code\":\"package.manifest_missing\",\"path\":\"package.json\",\"message\":\"no \\\"package.json\\\"\"},"
            "{\"code\":\"agent.yaml_malformed\",\"path\":\"agents/a.yaml\","
            "\"span\":{\"line\":3,\"column\":18446744073709551615},\"message\":\"bad\",\"help\":\"fix it\"}],"
            "\"resources\":{\"agents\":0,\"skills\":2}}");
}

// diagnostic_json_size must count the exact bytes write_diagnostic_json appends, escapes included:
// quotes, tab, newline, control bytes, backslash and multi-byte UTF-8. The 6-byte prefix is
// subtracted because the writer appends.
TEST(RecordWriters, DiagnosticSizeIsTheWrittenSize) {
  const Diagnostic rows[] = {
      {"c", "p", std::nullopt, "m", std::nullopt},
      {"", "", std::nullopt, "", ""},
      {"agent.yaml_malformed", "a/\"b\".yaml", Span{0, 9}, "tab\there\n", "fix \x01 it"},
      {"c", "p", Span{10, 18446744073709551615ULL}, "\u00e9\x1f\\", std::nullopt},
  };
  for (const auto& d : rows) {
    SCOPED_TRACE(d.message);
    std::string out = "prefix";
    records::write_diagnostic_json(out, d);
    EXPECT_EQ(records::diagnostic_json_size(d), out.size() - 6);
  }
}

// A list of many diagnostics spans several chunks of text: its JSON is still
// the diagnostics' own JSON joined by commas, each reads back, and removing
// the last ones (down to a chunk they leave empty) takes their commas too.
TEST(DiagnosticList, HoldsTheWrittenTextAcrossChunks) {
  // 3000 diagnostics of varying length, each with 0 to 49 quotes that double when escaped, plus
  // span on every third and help on every second, so the list's text spans several chunks.
  std::vector<Diagnostic> written;
  records::DiagnosticList list;
  for (int i = 0; i < 3000; ++i) {
    const std::optional<Span> span = i % 3 == 0 ? std::optional(Span{1, 2}) : std::nullopt;
    const std::optional<std::string> help = i % 2 == 0 ? std::optional<std::string>("h\n") : std::nullopt;
    written.push_back(
        {"c.x", "agents/a" + std::to_string(i) + ".yaml", span, std::string(i % 50, '"') + "message", help});
    list.push_back(written.back());
  }
  // The reference text: each diagnostic written on its own and joined by commas.
  const auto joined = [&] {
    std::string out;
    for (const Diagnostic& d : written) {
      if (!out.empty()) out.push_back(',');
      records::write_diagnostic_json(out, d);
    }
    return out;
  };
  // Also checks, on every use, that json_size matches the bytes actually written.
  const auto json = [](const records::DiagnosticList& l) {
    std::string out;
    l.write_json(out);
    EXPECT_EQ(out.size(), l.json_size());
    return out;
  };
  EXPECT_EQ(json(list), joined());
  ASSERT_EQ(list.size(), written.size());
  // Spot-checks the first, second, middle and last entries against what was pushed.
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, written.size() / 2, written.size() - 1}) {
    EXPECT_EQ(list[i], written[i]);
  }
  // Shrinks the list to one entry, comparing the whole text each time the count is a multiple of
  // 97, so many chunk boundaries are crossed between checks.
  while (list.size() > 1) {
    list.pop_back();
    written.pop_back();
    if (written.size() % 97 == 0) {
      ASSERT_EQ(json(list), joined());
    }
  }
  EXPECT_EQ(json(list), joined());
  // Removing the last entry leaves an empty list whose JSON is an empty string, with no stray
  // comma.
  list.pop_back();
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(json(list), "");
}

}  // namespace
