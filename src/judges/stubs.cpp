// Stand-ins for the judge operations until they are built.

#include "judges/parse.h"
#include "judges/schema.h"

namespace judges {

text::Result<std::vector<ParsedJudge>> parse_judge_definitions(std::vector<host::JudgeSource>) {
  return text::unexpected(std::string("this operation is not built yet"));
}
void write_parsed_judges_json(std::string& out, const std::vector<ParsedJudge>&) { out += "[]"; }
std::string judge_definition_schema() { return "{}"; }

}  // namespace judges
