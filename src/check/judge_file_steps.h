#pragma once
// What the judge file checks share: the findings with their codes, messages
// and helps, and the steps of one judge file, split across judge_files.cpp
// (the file and its top-level fields), judge_gate.cpp (`on`) and
// judge_llm.cpp (`llm`). Not used outside the judge file checks.

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "check/context.h"
#include "json/value.h"
#include "regex/gate_pattern.h"

namespace check::judge_file {

// One finding; "{}" in the message stands for the values given with it, in
// order.
struct Finding {
  std::string_view code;
  std::string_view message;
  std::string_view help;
};

// The value of key in mapping, or nullptr.
inline const json::JsonValue* member(const json::JsonObject& mapping, const char* key) {
  auto it = mapping.find(key);
  return it == mapping.end() ? nullptr : &it->second;
}

// Appends the finding at path, without a span.
void push(CheckContext& ctx, const std::string& path, const Finding& finding,
          std::initializer_list<std::string_view> values = {});

// One "{noun} contains unknown field '{key}'" finding per key outside
// allowed, in ascending key order; the help lists the allowed fields.
void check_judge_unknown_fields(CheckContext& ctx, const std::string& path, const json::JsonObject& mapping,
                                std::span<const std::string_view> allowed, std::string_view code, std::string_view noun);

// The gate `on` of a judge definition (absent, null, an empty mapping or a
// list of matchers). One pattern checker serves all judge files of a check.
void check_gate(CheckContext& ctx, regex::GatePatternChecker& patterns, const std::string& path,
                const json::JsonValue* on);
// The regular-expression literals of one match value at on[index].match.field.
void check_gate_match_value(CheckContext& ctx, regex::GatePatternChecker& patterns, const std::string& path,
                            const json::JsonValue& value, std::string_view field, std::size_t index);
// The model settings `llm` of a judge definition.
void check_llm(CheckContext& ctx, const std::string& path, const json::JsonObject& judge);

}  // namespace check::judge_file
