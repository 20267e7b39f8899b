// Stand-in until the agent checks land: checks nothing.

#include "check/agents.h"

namespace check {

void check_agents(CheckContext&, const std::vector<std::string>&, const ResolvedResources&, const McpPolicy*) {}

}  // namespace check
