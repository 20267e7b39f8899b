// Rendering a template repository. With a template.yaml file at the root only
// the tree under template/ is the template; without one the whole snapshot
// is. Paths are always rendered; contents only of ".tmpl" files.

#include "template/render.h"

#include <string>
#include <string_view>

#include "template/output_paths.h"
#include "template/placeholders.h"

namespace templates {

namespace {

constexpr std::string_view kManifestPath = "template.yaml";
constexpr std::string_view kTemplatePrefix = "template/";
constexpr std::string_view kTemplateSuffix = ".tmpl";

// Applied both to the path as stored and to the path after rendering, so the suffix decides twice.
bool is_template_file(std::string_view relative) {
  return relative.size() >= kTemplateSuffix.size() && relative.ends_with(kTemplateSuffix);
}

// The files and directories the template is made of: those under the prefix.
std::string_view choose_prefix(const records::RecipeFiles& snapshot) {
  for (const auto& file : snapshot.files) {
    // Only an exact root path counts: "sub/template.yaml" leaves the prefix empty, and an empty
    // prefix matches every path below.
    if (file.path == kManifestPath) return kTemplatePrefix;
  }
  return {};
}

}  // namespace

text::Result<records::RecipeFiles> render_template(records::RecipeFiles snapshot, ResolvedVariables values,
                                                   std::size_t max_placeholder_output) {
  PlaceholderBudget budget{max_placeholder_output};
  const std::string_view prefix = choose_prefix(snapshot);
  if (!prefix.empty()) {
    bool has_template_file = false;
    // Only files count here; a template/ tree holding nothing but directories still fails.
    for (const auto& file : snapshot.files) has_template_file = has_template_file || file.path.starts_with(prefix);
    if (!has_template_file) {
      return text::unexpected("template.yaml declares a template but there is no template/ directory");
    }
  }

  records::RecipeFiles result;
  for (auto& file : snapshot.files) {
    if (!file.path.starts_with(prefix)) continue;
    // For example "template/{{ name }}.py.tmpl" becomes "{{ name }}.py.tmpl" before rendering.
    const std::string_view relative = std::string_view(file.path).substr(prefix.size());
    // Paths, contents and directories all draw on the one budget, so a large value named in many
    // file names can exhaust it before any content is rendered.
    auto path = render_placeholders(relative, values, budget);
    if (!path) return text::unexpected(std::move(path.error()));
    records::RecipeFile out;
    if (is_template_file(relative)) {
      if (!file.content) return text::unexpected(file.path + " was not read, so it cannot be rendered");
      // With name set to "app", the rendered path "app.py.tmpl" loses its suffix and becomes
      // "app.py". The suffix is stripped only if the rendered text still ends in ".tmpl".
      if (is_template_file(*path)) path->resize(path->size() - kTemplateSuffix.size());
      auto content = render_placeholders(*file.content, values, budget);
      if (!content) return text::unexpected(std::move(content.error()));
      out.content = std::move(*content);
    } else {
      // Other files keep their content unchanged, including one that was never read.
      out.content = std::move(file.content);
    }
    out.path = std::move(*path);
    result.files.push_back(std::move(out));
  }

  for (const auto& directory : snapshot.directories) {
    if (!directory.starts_with(prefix)) continue;
    auto path = render_placeholders(std::string_view(directory).substr(prefix.size()), values, budget);
    if (!path) return text::unexpected(std::move(path.error()));
    result.directories.push_back(std::move(*path));
  }

  // Reached when the snapshot has no files at all and no template.yaml.
  if (result.files.empty()) return text::unexpected("the template has no files");
  // Runs on the rendered paths, so a placeholder value that adds a forbidden character, an empty
  // segment or a collision is caught here.
  if (auto ok = check_output_paths(result); !ok) return text::unexpected(std::move(ok.error()));
  return result;
}

}  // namespace templates
