// Skill discovery and naming. The directory walk keeps its own stack, so a
// deep directory tree costs memory on the heap, never depth on the call
// stack.

#include "check/skill_index.h"

#include <cstdint>
#include <utility>

#include "check/agent_file.h"
#include "yaml/reader.h"

namespace check {

namespace {

constexpr std::string_view kSkillFile = "SKILL.md";
constexpr std::string_view kDelimiter = "---\n";
constexpr std::string_view kClosingDelimiter = "\n---\n";
constexpr std::string_view kFinalDelimiter = "\n---";

std::string without_carriage_returns_before_line_feeds(std::string_view content) {
  std::string out;
  out.reserve(content.size());
  for (std::size_t i = 0; i < content.size(); ++i) {
    if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
    out += content[i];
  }
  return out;
}

std::optional<std::string> front_matter_name(const std::optional<std::string>& content) {
  if (!content) return std::nullopt;
  auto front_matter = skill_front_matter(*content);
  if (!front_matter) return std::nullopt;
  auto value = yaml::read_yaml_value(*front_matter, yaml::default_yaml_options());
  if (!value || !value->is_object()) return std::nullopt;
  return trimmed_string_field(value->as_object(), "name");
}

// The SKILL.md file directly inside a directory entry, if there is one.
std::optional<std::uint32_t> skill_file_in(const PathIndex& paths, std::uint32_t directory) {
  for (std::uint32_t e : paths.children_named(directory, kSkillFile)) {
    if (!paths.is_directory(e)) return e;
  }
  return std::nullopt;
}

// A directory walked once adds the same files whenever it is walked again,
// so walks of several skills entries skip the directories that an earlier
// one already took: nested entries (a pattern that matches every directory
// of a deep tree) then cost one walk of the tree, not one per entry. The walk
// moves through the path index by entry, so a deep tree costs one step per
// directory, never a copy or lookup of its long path.
void collect_skill_files_once(std::uint32_t directory, const PathIndex& paths, PathCollector& found,
                              std::vector<bool>& walked) {
  std::vector<std::uint32_t> pending{directory};
  while (!pending.empty()) {
    const std::uint32_t current = pending.back();
    pending.pop_back();
    if (walked[current]) continue;
    walked[current] = true;
    if (auto skill = skill_file_in(paths, current)) {
      found.add(*skill);
      continue;
    }
    for (std::uint32_t child : paths.children(current)) {
      if (paths.is_directory(child)) pending.push_back(child);
    }
  }
}

}  // namespace

void collect_skill_files(const std::string& dir, const CheckContext& ctx, std::set<std::string>& found) {
  const PathIndex& paths = ctx.paths;
  const std::uint32_t entry = paths.find(dir);
  const std::uint32_t directory = entry == PathIndex::kNone ? entry : paths.directory_with_path_of(entry);
  if (directory == PathIndex::kNone) return;
  PathCollector files(paths);
  std::vector<bool> walked(paths.size(), false);
  collect_skill_files_once(directory, paths, files, walked);
  for (std::string_view path : std::move(files).sorted_paths()) found.emplace(path);
}

std::optional<std::string> skill_front_matter(std::string_view content) {
  const std::string text = without_carriage_returns_before_line_feeds(content);
  if (!std::string_view(text).starts_with(kDelimiter)) return std::nullopt;
  // The closing delimiter is looked for only after the opening line, and
  // always after a line feed: "---\n---\n" opens no front matter.
  const std::string_view rest = std::string_view(text).substr(kDelimiter.size());
  if (auto end = rest.find(kClosingDelimiter); end != std::string_view::npos) return std::string(rest.substr(0, end));
  if (rest.size() >= kFinalDelimiter.size() && std::string_view(text).ends_with(kFinalDelimiter)) {
    return std::string(rest.substr(0, rest.size() - kFinalDelimiter.size()));
  }
  return std::nullopt;
}

std::string skill_name(std::string_view path, const std::optional<std::string>& content) {
  if (auto name = front_matter_name(content)) return std::move(*name);
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return "skill";
  const std::string_view directory = path.substr(0, slash);
  const auto parent_slash = directory.rfind('/');
  const std::string_view last = parent_slash == std::string_view::npos ? directory : directory.substr(parent_slash + 1);
  if (last == "..") return "skill";
  return std::string(last);
}

SkillIndex build_skill_index(const ResolvedResources& resolved, const CheckContext& ctx) {
  const PathIndex& paths = ctx.paths;
  PathCollector files(paths);
  std::vector<bool> walked(paths.size(), false);
  if (auto skills = resolved.find("skills"); skills != resolved.end()) {
    for (std::uint32_t entry : skills->second) {
      if (const std::uint32_t file = paths.file_with_path_of(entry); file != PathIndex::kNone) {
        if (paths.name(file) == kSkillFile) files.add(file);
      } else {
        collect_skill_files_once(entry, paths, files, walked);
      }
    }
  }
  SkillIndex index;
  const std::optional<std::string> none;
  for (std::string_view path : std::move(files).sorted_paths()) {
    auto file = ctx.files.find(path);
    index[skill_name(path, file == ctx.files.end() ? none : file->second)].emplace_back(path);
  }
  return index;
}

}  // namespace check
