#pragma once
// What the judge file checks share: the steps of one judge file, split across judge_files.cpp
// (the file and its top-level fields), judge_gate.cpp (`on`) and
// judge_llm.cpp (`llm`). Not used outside the judge file checks.

#include <cstddef>
#include <string>
#include <string_view>

#include "check/context.h"
#include "check/findings.h"
#include "json/value.h"
#include "regex/gate_pattern.h"

namespace check::judge_file {

// The gate `on` of a judge definition (absent, null, an empty mapping or a
// list of matchers). One pattern checker serves all judge files of a check.
void check_gate(CheckContext& ctx, regex::GatePatternChecker& patterns, const std::string& path,
                const json::JsonValue* on);
// The regular-expression literals of one match value at on[index].match.field.
void check_gate_match_value(CheckContext& ctx, regex::GatePatternChecker& patterns, const std::string& path,
                            const json::JsonValue& value, std::string_view field, std::size_t index);
// The model settings `llm` of a judge definition (a mapping).
void check_llm(CheckContext& ctx, const std::string& path, const json::JsonValue& judge);

}  // namespace check::judge_file
