#pragma once
// The strict parse of judge sources into normalized judge definitions.

#include <string>
#include <vector>

#include "host/records.h"
#include "text/result.h"

namespace judges {

struct ParsedJudge {
  // Filled in with the judge records.
};

text::Result<std::vector<ParsedJudge>> parse_judge_definitions(std::vector<host::JudgeSource> sources);
// A JSON array of ParsedJudge objects, compact.
void write_parsed_judges_json(std::string& out, const std::vector<ParsedJudge>& judges);

}  // namespace judges
