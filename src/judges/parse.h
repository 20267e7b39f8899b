#pragma once
// The strict parse of judge sources into normalized judge definitions: the
// sources in path order, each read by the typed readers, checked against the
// judge field rules and its gate normalized; the first problem ends the call
// with one message.

#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "judges/definition.h"
#include "records/records.h"
#include "regex/gate_pattern.h"
#include "text/result.h"

namespace judges {

struct ParsedJudge {
  std::string source_path;
  JudgeDefinition definition;
};

text::Result<std::vector<ParsedJudge>> parse_judge_definitions(std::vector<records::JudgeSource> sources);
// A JSON array of ParsedJudge objects, compact.
void write_parsed_judges_json(std::string& out, const std::vector<ParsedJudge>& judges);
void write_parsed_judge_json(std::string& out, const ParsedJudge& judge);

// The field rules of one definition, tested in a fixed order; a null gate
// becomes the empty mapping. label is "judge YAML <path>", which starts
// every message but those about the gate. One pattern checker serves all
// sources of a parse.
text::Result<JudgeDefinition> normalize_judge_definition(JudgeDefinition definition, std::string_view label,
                                                         regex::GatePatternChecker& patterns);
// The regular-expression literals (/pattern/flags) inside one gate match
// value, lists of lists included.
text::Result<void> check_gate_regex_value(const json::JsonValue& value, regex::GatePatternChecker& patterns);

}  // namespace judges
