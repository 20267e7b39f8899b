// The judge files of a Recipe, one after the other in path order: content,
// YAML, the top-level mapping and its name, description and instructions
// here; the gate and the model settings in their own units. Names that pass
// every name test are compared across files once all files are checked.

#include "check/judge_files.h"

#include <array>
#include <map>
#include <optional>

#include "check/judge_file_steps.h"
#include "judges/rules.h"
#include "text/unicode.h"

namespace check {

namespace judge_file {

namespace {

constexpr FindingRow kUnknownField{"judge.unknown_field", "{} contains unknown field '{}'", "supported fields: {}"};
constexpr FindingRow kUnreadable{"judge.unreadable", "Judge YAML content was not provided",
                                 "supply judge YAML content to the validator"};
constexpr FindingRow kYamlMalformed{"judge.yaml_malformed", "Judge file is not valid YAML: {}", "fix the YAML syntax"};
constexpr FindingRow kInvalid{"judge.invalid", "Judge file must contain a YAML mapping",
                              "make the top-level YAML value a mapping"};
constexpr FindingRow kNameConflict{"judge.name_conflict", "Judge definition cannot declare both name and legacy judge",
                                   "keep `name:` and remove the deprecated `judge:` field"};
constexpr FindingRow kNameMissing{"judge.name_missing", "Judge definition must declare a non-empty judge name",
                                  "add `name: <unique-name>`"};
constexpr FindingRow kNameNotString{"judge.name_invalid", "Judge name must be a non-empty string",
                                    "set name to a unique string value"};
constexpr FindingRow kNameBlank = kNameNotString.variant(
    "Judge name must be a non-empty string", "set name to a unique value containing at most 255 characters");
constexpr FindingRow kNameLength =
    kNameNotString.variant("Judge name must contain at most 255 characters", "shorten the judge name");
constexpr FindingRow kNameForm = kNameNotString.variant("Judge name must use lowercase kebab-case",
                                                        "use lowercase ASCII letters, digits, and single hyphens");
constexpr FindingRow kDescriptionType{"judge.description_invalid", "Judge description must be a string",
                                      "remove description or provide a string"};
constexpr FindingRow kDescriptionLength = kDescriptionType.variant(
    "Judge description must contain at most 2000 characters", "shorten the optional description");
constexpr FindingRow kInstructionsMissing{"judge.instructions_missing",
                                          "Judge definition must declare non-empty instructions",
                                          "add the grading rubric under `instructions`"};
constexpr FindingRow kInstructionsBlank{"judge.instructions_invalid", "Judge instructions must be non-empty",
                                        "write the grading rubric under `instructions`"};
constexpr FindingRow kInstructionsType = kInstructionsBlank.variant(
    "Judge instructions must be a non-empty string", "use a YAML string or block scalar for the grading rubric");
constexpr FindingRow kNameDuplicate{"judge.name_duplicate", "Judge name '{}' is already declared in {}",
                                    "give every judge in the recipe a unique name"};

// The judge name when it passes every name test; otherwise its first
// failing test is reported and there is none.
std::optional<std::string> check_name(CheckContext& ctx, const std::string& path, const json::JsonValue& judge) {
  // A mapping that has both `name` and the older `judge` key is reported as a conflict, and no
  // name is returned, so the file takes no part in the duplicate-name comparison.
  const json::JsonValue* name = judge.find("name");
  const json::JsonValue* legacy = judge.find("judge");
  if (name != nullptr && legacy != nullptr) {
    push_finding(ctx, kNameConflict, path);
    return std::nullopt;
  }
  // When only `judge` is present, its value goes through the same tests as `name` would.
  const json::JsonValue* value = name != nullptr ? name : legacy;
  // A key written with a null value counts as missing, just like an absent key.
  if (value == nullptr || value->is_null()) {
    push_finding(ctx, kNameMissing, path);
    return std::nullopt;
  }
  if (report_wrong_kind(ctx, kNameNotString, path, *value, ValueKind::string)) return std::nullopt;
  const std::string& written = value->as_string();
  // The tests run in this order, and only the first one that fails is reported. For example, a
  // name that is both longer than kMaxNameChars and not kebab-case gets only kNameLength.
  // kNameBlank, kNameLength and kNameForm share the code judge.name_invalid and differ only in
  // wording.
  const FindingRow* failed = nullptr;
  if (text::is_blank(written)) {
    failed = &kNameBlank;
  } else if (text::char_count(written) > judges::rules::kMaxNameChars) {
    failed = &kNameLength;
  } else if (!text::is_kebab_case(written)) {
    failed = &kNameForm;
  }
  if (failed != nullptr) {
    push_finding(ctx, *failed, path);
    return std::nullopt;
  }
  return written;
}

// The description is optional, so absent or null passes. A non-string is reported once and is not
// then measured, because as_string is only reached after the kind check.
void check_description(CheckContext& ctx, const std::string& path, const json::JsonValue* description) {
  if (description == nullptr || description->is_null()) return;
  if (report_wrong_kind(ctx, kDescriptionType, path, *description, ValueKind::string)) return;
  if (text::char_count(description->as_string()) > judges::rules::kMaxDescriptionChars) {
    push_finding(ctx, kDescriptionLength, path);
  }
}

// The instructions are required. The order of the && matters: is_blank and as_string run only when
// report_wrong_kind found a string, so a non-string gets kInstructionsType alone.
void check_instructions(CheckContext& ctx, const std::string& path, const json::JsonValue* instructions) {
  if (instructions == nullptr || instructions->is_null()) {
    push_finding(ctx, kInstructionsMissing, path);
  } else if (!report_wrong_kind(ctx, kInstructionsType, path, *instructions, ValueKind::string) &&
             text::is_blank(instructions->as_string())) {
    push_finding(ctx, kInstructionsBlank, path);
  }
}

// Checks one judge file; returns its name when the name passed.
std::optional<std::string> check_file(CheckContext& ctx, regex::GatePatternChecker& patterns, const std::string& path,
                                      const std::optional<std::string>& content) {
  // An empty optional means the file is listed but its content was not supplied; nothing else
  // about it can be checked.
  if (!content) {
    push_finding(ctx, kUnreadable, path);
    return std::nullopt;
  }
  // A YAML failure has already been reported inside read_yaml_or_report, with its line and column
  // where known.
  const auto read = read_yaml_or_report(ctx, kYamlMalformed, path, *content);
  if (!read) return std::nullopt;
  // A top-level value that is not a mapping stops here, since as_object and find below need an
  // object.
  if (report_wrong_kind(ctx, kInvalid, path, *read, ValueKind::object)) return std::nullopt;
  const json::JsonValue& judge = *read;
  // Unknown keys are reported, but checking goes on. The subject fills the first {} of
  // kUnknownField.
  report_unknown_fields(ctx, kUnknownField, path, judge.as_object(), judges::rules::kDefinitionKeysSorted,
                        "judge definition");
  // The remaining checks run whatever the name check found, so one file can yield findings from
  // every part.
  std::optional<std::string> name = check_name(ctx, path, judge);
  check_description(ctx, path, judge.find("description"));
  check_instructions(ctx, path, judge.find("instructions"));
  check_gate(ctx, patterns, path, judge.find("on"));
  check_llm(ctx, path, judge);
  return name;
}

}  // namespace

}  // namespace judge_file

std::vector<std::string> judge_file_paths(const CheckContext& ctx) {
  std::vector<std::string> paths;
  // Only YAML files directly in judges/ are kept. Each path is moved out of the vector that
  // files_in_directory returned.
  for (std::string& path : files_in_directory(ctx, "judges")) {
    if (has_yaml_extension(path)) paths.push_back(std::move(path));
  }
  return paths;
}

std::uint64_t check_judge_files(CheckContext& ctx) {
  // The returned count is every judge YAML file, including files that produced findings.
  const std::vector<std::string> paths = judge_file_paths(ctx);
  // The names that passed, by file, in path order.
  std::vector<std::pair<const std::string*, std::string>> named;
  // One pattern checker serves every file of this check.
  regex::GatePatternChecker patterns;
  for (const std::string& path : paths) {
    // find is dereferenced directly, so each listed path is expected to be a key of ctx.files. Its
    // mapped value is the optional content.
    auto name = judge_file::check_file(ctx, patterns, path, ctx.files.find(path)->second);
    if (name) named.emplace_back(&path, std::move(*name));
  }
  // JudgeNameIndex: each name with the first file that declared it.
  std::map<std::string, const std::string*> first_with_name;
  // A duplicate is reported at the later file and names the first one. For example, if a.yaml,
  // b.yaml and c.yaml all declare "grader", b.yaml and c.yaml each get "already declared in
  // a.yaml". Names that failed a test are never compared.
  for (auto& [path, name] : named) {
    auto [it, inserted] = first_with_name.emplace(name, path);
    if (!inserted) push_finding(ctx, judge_file::kNameDuplicate, *path, {name, *it->second});
  }
  return paths.size();
}

}  // namespace check
