#pragma once
// The record readers of template.yaml over its composed YAML document.

#include "template/manifest.h"
#include "text/result.h"
#include "yaml/reader.h"

namespace templates {

// A null root (or no document at all) reads as the all-defaults manifest.
text::Result<TemplateManifest, yaml::Error> read_template_manifest(const yaml::Node* root,
                                                                   const yaml::YamlParseOptions& options);
text::Result<TemplateVariable, yaml::Error> read_template_variable(const yaml::Node& node,
                                                                   const yaml::YamlParseOptions& options);

}  // namespace templates
