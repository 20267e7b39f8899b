#pragma once
// The packaged skills of a Recipe by name: the SKILL.md files that the
// resolved skills entries hold, each named by its front matter or else by
// its directory. Nothing here is reported; an unreadable or malformed
// SKILL.md only falls back to its directory name.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check/context.h"
#include "check/section.h"

namespace check {

// Skill name to the SKILL.md paths that carry it, each list ascending.
using SkillIndex = std::map<std::string, std::vector<std::string>>;

SkillIndex build_skill_index(const ResolvedResources& resolved, const CheckContext& ctx);

// Adds the SKILL.md files of the skills directory dir: dir/SKILL.md when it
// exists (nothing deeper then), otherwise those of each child directory.
void collect_skill_files(const std::string& dir, const CheckContext& ctx, std::set<std::string>& found);

// The front matter between an opening "---" line and the next "---" line
// (line ends CR LF or LF), when the content has one.
std::optional<std::string> skill_front_matter(std::string_view content);

// The front matter's trimmed, non-blank name; otherwise the name of the
// directory holding path ("skill" without one or for a ".." directory).
std::string skill_name(std::string_view path, const std::optional<std::string>& content);

}  // namespace check
