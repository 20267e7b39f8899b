// The judge files of a Recipe, one after the other in path order: content,
// YAML, the top-level mapping and its name, description and instructions
// here; the gate and the model settings in their own units. Names that pass
// every name test are compared across files once all files are checked.

#include "check/judge_files.h"

#include <array>
#include <map>
#include <optional>

#include "check/judge_file_steps.h"
#include "text/unicode.h"
#include "yaml/options.h"
#include "yaml/reader.h"

namespace check {

namespace judge_file {

namespace {

constexpr std::size_t kMaxNameChars = 255;
constexpr std::size_t kMaxDescriptionChars = 2000;

constexpr std::array<std::string_view, 6> kJudgeFields = {"description", "instructions", "judge", "llm", "name", "on"};

constexpr Finding kUnreadable{"judge.unreadable", "Judge YAML content was not provided",
                              "supply judge YAML content to the validator"};
constexpr Finding kInvalid{"judge.invalid", "Judge file must contain a YAML mapping",
                           "make the top-level YAML value a mapping"};
constexpr Finding kNameConflict{"judge.name_conflict", "Judge definition cannot declare both name and legacy judge",
                                "keep `name:` and remove the deprecated `judge:` field"};
constexpr Finding kNameMissing{"judge.name_missing", "Judge definition must declare a non-empty judge name",
                               "add `name: <unique-name>`"};
constexpr Finding kNameNotString{"judge.name_invalid", "Judge name must be a non-empty string",
                                 "set name to a unique string value"};
constexpr Finding kNameBlank{"judge.name_invalid", "Judge name must be a non-empty string",
                             "set name to a unique value containing at most 255 characters"};
constexpr Finding kNameLength{"judge.name_invalid", "Judge name must contain at most 255 characters",
                              "shorten the judge name"};
constexpr Finding kNameForm{"judge.name_invalid", "Judge name must use lowercase kebab-case",
                            "use lowercase ASCII letters, digits, and single hyphens"};
constexpr Finding kDescriptionType{"judge.description_invalid", "Judge description must be a string",
                                   "remove description or provide a string"};
constexpr Finding kDescriptionLength{"judge.description_invalid",
                                     "Judge description must contain at most 2000 characters",
                                     "shorten the optional description"};
constexpr Finding kInstructionsMissing{"judge.instructions_missing",
                                       "Judge definition must declare non-empty instructions",
                                       "add the grading rubric under `instructions`"};
constexpr Finding kInstructionsBlank{"judge.instructions_invalid", "Judge instructions must be non-empty",
                                     "write the grading rubric under `instructions`"};
constexpr Finding kInstructionsType{"judge.instructions_invalid", "Judge instructions must be a non-empty string",
                                    "use a YAML string or block scalar for the grading rubric"};
constexpr Finding kNameDuplicate{"judge.name_duplicate", "Judge name '{}' is already declared in {}",
                                 "give every judge in the recipe a unique name"};

// The judge name when it passes every name test; otherwise its first
// failing test is reported and there is none.
std::optional<std::string> check_name(CheckContext& ctx, const std::string& path, const json::JsonObject& judge) {
  const json::JsonValue* name = member(judge, "name");
  const json::JsonValue* legacy = member(judge, "judge");
  if (name != nullptr && legacy != nullptr) {
    push(ctx, path, kNameConflict);
    return std::nullopt;
  }
  const json::JsonValue* value = name != nullptr ? name : legacy;
  const Finding* failed = nullptr;
  if (value == nullptr || value->is_null()) {
    failed = &kNameMissing;
  } else if (!value->is_string()) {
    failed = &kNameNotString;
  } else if (text::is_blank(value->as_string())) {
    failed = &kNameBlank;
  } else if (text::char_count(value->as_string()) > kMaxNameChars) {
    failed = &kNameLength;
  } else if (!text::is_kebab_case(value->as_string())) {
    failed = &kNameForm;
  }
  if (failed != nullptr) {
    push(ctx, path, *failed);
    return std::nullopt;
  }
  return value->as_string();
}

void check_description(CheckContext& ctx, const std::string& path, const json::JsonValue* description) {
  if (description == nullptr || description->is_null()) return;
  if (!description->is_string()) {
    push(ctx, path, kDescriptionType);
  } else if (text::char_count(description->as_string()) > kMaxDescriptionChars) {
    push(ctx, path, kDescriptionLength);
  }
}

void check_instructions(CheckContext& ctx, const std::string& path, const json::JsonValue* instructions) {
  if (instructions == nullptr || instructions->is_null()) {
    push(ctx, path, kInstructionsMissing);
  } else if (!instructions->is_string()) {
    push(ctx, path, kInstructionsType);
  } else if (text::is_blank(instructions->as_string())) {
    push(ctx, path, kInstructionsBlank);
  }
}

// Checks one judge file; returns its name when the name passed.
std::optional<std::string> check_file(CheckContext& ctx, regex::GatePatternChecker& patterns, const std::string& path,
                                      const std::optional<std::string>& content) {
  if (!content) {
    push(ctx, path, kUnreadable);
    return std::nullopt;
  }
  auto read = yaml::read_yaml_value(*content, yaml::default_yaml_options());
  if (!read) {
    std::string failure = yaml::yaml_error_text(read.error(), *content);
    auto span = yaml_failure_span(failure);
    push_diagnostic(ctx, "judge.yaml_malformed", path, span, "Judge file is not valid YAML: " + failure,
                    "fix the YAML syntax");
    return std::nullopt;
  }
  if (!read->is_object()) {
    push(ctx, path, kInvalid);
    return std::nullopt;
  }
  const json::JsonObject& judge = read->as_object();
  check_judge_unknown_fields(ctx, path, judge, kJudgeFields, "judge.unknown_field", "judge definition");
  std::optional<std::string> name = check_name(ctx, path, judge);
  check_description(ctx, path, member(judge, "description"));
  check_instructions(ctx, path, member(judge, "instructions"));
  check_gate(ctx, patterns, path, member(judge, "on"));
  check_llm(ctx, path, judge);
  return name;
}

}  // namespace

void push(CheckContext& ctx, const std::string& path, const Finding& finding,
          std::initializer_list<std::string_view> values) {
  // Many files of one name each quote the first file's path: past the report
  // bound those findings are counted without being worded.
  if (diagnostics_full(ctx)) return leave_out_findings(ctx, 1);
  std::string message;
  auto value = values.begin();
  std::string_view rest = finding.message;
  for (auto at = rest.find("{}"); at != std::string_view::npos && value != values.end(); at = rest.find("{}")) {
    message += rest.substr(0, at);
    message += *value++;
    rest.remove_prefix(at + 2);
  }
  message += rest;
  push_diagnostic(ctx, finding.code, path, std::nullopt, std::move(message), finding.help);
}

void check_judge_unknown_fields(CheckContext& ctx, const std::string& path, const json::JsonObject& mapping,
                                std::span<const std::string_view> allowed, std::string_view code,
                                std::string_view noun) {
  for (const auto& [key, value] : mapping) {
    bool known = false;
    for (std::string_view field : allowed) known = known || key == field;
    if (known) continue;
    std::string help = "supported fields: ";
    for (std::size_t i = 0; i < allowed.size(); ++i) {
      if (i > 0) help += ", ";
      help += allowed[i];
    }
    push_diagnostic(ctx, std::string(code), path, std::nullopt,
                    std::string(noun) + " contains unknown field '" + key + "'", std::move(help));
  }
}

}  // namespace judge_file

std::vector<std::string> judge_file_paths(const CheckContext& ctx) {
  std::vector<std::string> paths;
  for (std::string& path : files_in_directory(ctx, "judges")) {
    if (has_yaml_extension(path)) paths.push_back(std::move(path));
  }
  return paths;
}

std::uint64_t check_judge_files(CheckContext& ctx) {
  const std::vector<std::string> paths = judge_file_paths(ctx);
  // The names that passed, by file, in path order.
  std::vector<std::pair<const std::string*, std::string>> named;
  regex::GatePatternChecker patterns;
  for (const std::string& path : paths) {
    auto name = judge_file::check_file(ctx, patterns, path, ctx.files.find(path)->second);
    if (name) named.emplace_back(&path, std::move(*name));
  }
  // JudgeNameIndex: each name with the first file that declared it.
  std::map<std::string, const std::string*> first_with_name;
  for (auto& [path, name] : named) {
    auto [it, inserted] = first_with_name.emplace(name, path);
    if (!inserted) judge_file::push(ctx, *path, judge_file::kNameDuplicate, {name, *it->second});
  }
  return paths.size();
}

}  // namespace check
