// Skill discovery and naming. The directory walk keeps its own stack, so a
// deep directory tree costs memory on the heap, never depth on the call
// stack.

#include "check/skill_index.h"

#include <utility>

#include "check/agent_file.h"
#include "yaml/reader.h"

namespace check {

namespace {

constexpr std::string_view kSkillFile = "SKILL.md";
constexpr std::string_view kDelimiter = "---\n";
constexpr std::string_view kClosingDelimiter = "\n---\n";
constexpr std::string_view kFinalDelimiter = "\n---";

bool is_skill_file(std::string_view path) {
  return path == kSkillFile || path.ends_with("/SKILL.md");
}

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

}  // namespace

std::vector<std::string_view> collect_direct_child_keys(const DirectorySet& keys, std::string_view prefix) {
  std::vector<std::string_view> out;
  auto it = keys.lower_bound(prefix);
  while (it != keys.end() && std::string_view(*it).starts_with(prefix)) {
    const auto slash = it->find('/', prefix.size());
    if (slash == std::string_view::npos) {
      out.push_back(*it);
      ++it;
      continue;
    }
    // Every key that starts with the same text up to this '/' follows in one
    // block, which ends before that text followed by '0', the byte after '/'.
    std::string block_end(it->substr(0, slash));
    block_end += '0';
    it = keys.lower_bound(block_end);
  }
  return out;
}

namespace {

// A directory walked once adds the same files whenever it is walked again,
// so walks of several skills entries skip the directories that an earlier
// one already took: nested entries (a pattern that matches every directory
// of a deep tree) then cost one walk of the tree, not one per entry.
// The walk holds views into the context's directory set, so a deep tree is
// walked without copying each directory's path.
void collect_skill_files_once(std::string_view dir, const CheckContext& ctx, std::set<std::string>& found,
                              std::set<std::string_view>& walked) {
  auto start = ctx.directories.find(dir);
  if (start == ctx.directories.end()) return;
  std::vector<std::string_view> pending{*start};
  std::string prefix;
  while (!pending.empty()) {
    std::string_view current = pending.back();
    pending.pop_back();
    if (!walked.insert(current).second) continue;
    std::string skill(current);
    skill += '/';
    skill += kSkillFile;
    if (ctx.files.contains(skill)) {
      found.insert(std::move(skill));
      continue;
    }
    prefix.assign(current);
    prefix += '/';
    for (std::string_view child : collect_direct_child_keys(ctx.directories, prefix)) pending.push_back(child);
  }
}

}  // namespace

void collect_skill_files(const std::string& dir, const CheckContext& ctx, std::set<std::string>& found) {
  std::set<std::string_view> walked;
  collect_skill_files_once(dir, ctx, found, walked);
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
  const std::string_view last =
      parent_slash == std::string_view::npos ? directory : directory.substr(parent_slash + 1);
  if (last == "..") return "skill";
  return std::string(last);
}

SkillIndex build_skill_index(const ResolvedResources& resolved, const CheckContext& ctx) {
  std::set<std::string> files;
  std::set<std::string_view> walked;
  if (auto skills = resolved.find("skills"); skills != resolved.end()) {
    for (const auto& entry : skills->second) {
      if (ctx.files.contains(entry)) {
        if (is_skill_file(entry)) files.emplace(entry);
      } else {
        collect_skill_files_once(entry, ctx, files, walked);
      }
    }
  }
  SkillIndex index;
  for (const auto& path : files) {
    auto file = ctx.files.find(path);
    const std::optional<std::string> none;
    index[skill_name(path, file == ctx.files.end() ? none : file->second)].push_back(path);
  }
  return index;
}

}  // namespace check
