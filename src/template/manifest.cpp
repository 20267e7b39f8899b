// parse_template_manifest: template.yaml read into its records, then the
// declarations checked in list order against the variables accepted so far.

#include "template/manifest.h"

#include <map>
#include <string>

#include "template/manifest_reader.h"
#include "yaml/options.h"
#include "yaml/reader.h"

namespace templates {

namespace {

constexpr std::string_view kManifestFile = "template.yaml";

text::Result<void> check_manifest(const TemplateManifest& manifest) {
  if (manifest.version != 1) {
    return text::unexpected(std::string(kManifestFile) + " declares version " + std::to_string(manifest.version) +
                            ", which this renderer does not understand");
  }
  std::map<std::string_view, VariableKind> accepted;
  for (const auto& variable : manifest.variables) {
    const std::string& name = variable.name;
    if (name.empty()) return text::unexpected("a template variable needs a name");
    if (accepted.contains(name)) return text::unexpected(std::string(kManifestFile) + " declares '" + name + "' twice");
    if (variable.type == VariableKind::choice && variable.choices.empty()) {
      return text::unexpected("'" + name + "' is a choice with no choices");
    }
    if (variable.when) {
      auto condition = accepted.find(*variable.when);
      if (condition == accepted.end()) {
        return text::unexpected("'" + name + "' is conditional on '" + *variable.when +
                                "', which is not declared before it");
      }
      if (condition->second != VariableKind::boolean) {
        return text::unexpected("'" + name + "' is conditional on '" + *variable.when + "', which is not a boolean");
      }
    }
    accepted.emplace(name, variable.type);
  }
  return {};
}

}  // namespace

text::Result<TemplateManifest> parse_template_manifest(std::string_view manifest_yaml) {
  const yaml::YamlParseOptions options = yaml::default_yaml_options();
  auto reading_failure = [&](const yaml::Error& error) {
    return text::unexpected("parsing " + std::string(kManifestFile) + ": " +
                            yaml::yaml_error_text(error, manifest_yaml));
  };
  auto document = yaml::read_yaml_document(manifest_yaml, options);
  if (!document) return reading_failure(document.error());
  auto manifest = read_template_manifest(*document ? &**document : nullptr, options);
  if (!manifest) return reading_failure(manifest.error());
  if (auto ok = check_manifest(*manifest); !ok) return text::unexpected(std::move(ok.error()));
  return std::move(*manifest);
}

}  // namespace templates
