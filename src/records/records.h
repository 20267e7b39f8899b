#pragma once
// The records that cross the host boundary as JSON text: snapshots, judge
// sources and the check report, with their one-pass readers and compact
// writers. No Python here: the recipe check, judges and templates use these.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/result.h"

namespace records {

struct RecipeFile {
  std::string path;
  std::optional<std::string> content;
  friend bool operator==(const RecipeFile&, const RecipeFile&) = default;
};

struct RecipeFiles {
  std::vector<RecipeFile> files;
  std::vector<std::string> directories;
  friend bool operator==(const RecipeFiles&, const RecipeFiles&) = default;
};

struct JudgeSource {
  std::string path;
  std::string content;
};

struct Span {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

struct Diagnostic {
  std::string code;
  std::string path;
  std::optional<Span> span;
  std::string message;
  std::optional<std::string> help;
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

struct CheckReport {
  bool valid = true;
  std::vector<Diagnostic> diagnostics;
  std::map<std::string, std::uint64_t> resources;
};

// Readers fail with the reader's message followed by " at line L column C".
text::Result<RecipeFiles> read_recipe_files_json(std::string_view input);
text::Result<std::vector<JudgeSource>> read_judge_source_list_json(std::string_view input);

void write_recipe_files_json(std::string& out, const RecipeFiles& files);
void write_recipe_file_json(std::string& out, const RecipeFile& file);
void write_check_report_json(std::string& out, const CheckReport& report);
void write_diagnostic_json(std::string& out, const Diagnostic& d);
// The number of bytes write_diagnostic_json appends for d.
std::size_t diagnostic_json_size(const Diagnostic& d);
void write_span_json(std::string& out, const Span& s);

}  // namespace records
