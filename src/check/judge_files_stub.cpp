// Stand-in until the judge file checks land: no judge files.

#include "check/judge_files.h"

namespace check {

std::uint64_t check_judge_files(CheckContext&) { return 0; }

}  // namespace check
