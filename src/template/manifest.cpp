// parse_template_manifest: template.yaml composed, walked into the manifest
// records, then the declarations checked in list order against the variables
// accepted so far. The walk fills known keys and skips every other key with
// its value. Texts are taken as written, whatever a plain scalar looks like;
// a null optional text or list is absent.

#include "template/manifest.h"

#include <array>
#include <limits>
#include <map>
#include <string>

#include "text/field_messages.h"
#include "yaml/options.h"
#include "yaml/reader.h"
#include "yaml/typed.h"

namespace templates {

namespace {

using yaml::Error;
using yaml::Node;
using yaml::NodeKind;
using yaml::YamlParseOptions;

// Each reader returns its value or a yaml::Error that still points at a node, so
// parse_template_manifest can turn any failure into one positioned message against the source
// text.
template <class T>
using Read = text::Result<T, Error>;

// Only a scalar can count as null here; an empty sequence or mapping is not null.
bool is_null(const Node& node) { return node.kind == NodeKind::scalar && node.is_null(); }

// A null scalar fails with its own null-as-text message rather than the wrong-type one, so `name:
// ~` is reported differently from `name: [a]`.
Read<std::string> read_text(const Node& node, const YamlParseOptions& options) {
  if (node.kind != NodeKind::scalar) return text::unexpected(yaml::invalid_type(node, "a string", options));
  if (node.is_null()) return text::unexpected(yaml::null_as_text(node));
  return node.text;
}

// Null gives absent; any other value must be text, and fails as read_text fails otherwise.
Read<std::optional<std::string>> read_optional_text(const Node& node, const YamlParseOptions& options) {
  if (is_null(node)) return std::optional<std::string>();
  auto text = read_text(node, options);
  if (!text) return text::unexpected(std::move(text.error()));
  return std::optional<std::string>(std::move(*text));
}

// Whether a scalar is a number is decided by classify_scalar under the reading options. For
// example, `version: 4294967296` fails with "invalid value: integer `4294967296`, expected u32",
// while `version: "1"`, a float or a sequence fail as the wrong type.
Read<std::uint32_t> read_version(const Node& node, const YamlParseOptions& options) {
  if (node.kind == NodeKind::scalar) {
    const yaml::ScalarValue value = yaml::classify_scalar(node, options);
    if (value.kind == yaml::ScalarKind::unsigned_integer) {
      if (value.unsigned_integer <= std::numeric_limits<std::uint32_t>::max()) {
        return static_cast<std::uint32_t>(value.unsigned_integer);
      }
      return text::unexpected(yaml::error_at(
          node, "invalid value: integer `" + std::to_string(value.unsigned_integer) + "`, expected u32"));
    }
    // Any integer that classify_scalar marks as signed is refused with its value named, since the
    // field is unsigned.
    if (value.kind == yaml::ScalarKind::signed_integer) {
      return text::unexpected(
          yaml::error_at(node, "invalid value: integer `" + std::to_string(value.signed_integer) + "`, expected u32"));
    }
  }
  return text::unexpected(yaml::invalid_type(node, "u32", options));
}

// Matching is exact and case-sensitive: "String" or " string" fails as an unknown variant, and
// null fails as the wrong type.
Read<VariableKind> read_kind(const Node& node, const YamlParseOptions& options) {
  if (node.kind != NodeKind::scalar || node.is_null()) {
    return text::unexpected(yaml::invalid_type(node, "enum VariableKind", options));
  }
  static constexpr std::array<std::pair<std::string_view, VariableKind>, 4> kKinds = {{
      {"string", VariableKind::string},
      {"boolean", VariableKind::boolean},
      {"integer", VariableKind::integer},
      {"choice", VariableKind::choice},
  }};
  for (const auto& [word, kind] : kKinds) {
    if (node.text == word) return kind;
  }
  return text::unexpected(yaml::error_at(
      node, "unknown variant `" + node.text + "`, expected one of `string`, `boolean`, `integer`, `choice`"));
}

// A sequence of T, or null for the empty list.
template <class T, class ReadItem>
Read<std::vector<T>> read_list(const Node& node, const YamlParseOptions& options, ReadItem read_item) {
  std::vector<T> list;
  // A null value gives the empty list, so `choices:` with nothing after it reads the same as
  // leaving the key out.
  if (is_null(node)) return list;
  if (node.kind != NodeKind::sequence) return text::unexpected(yaml::invalid_type(node, "a sequence", options));
  list.reserve(node.items.size());
  for (const Node& item : node.items) {
    auto value = read_item(item);
    if (!value) return text::unexpected(std::move(value.error()));
    list.push_back(std::move(*value));
  }
  return list;
}

// Walks the entries of a mapping: each key is text; read_field is called for
// the keys in fields (at most once each) and the others are skipped.
template <std::size_t N, class ReadField>
text::Result<void, Error> read_fields(const Node& mapping, const std::array<std::string_view, N>& fields,
                                      const YamlParseOptions& options, ReadField read_field) {
  // One flag per known field, so a known key given twice fails at its second key. Unknown keys are
  // never tracked, so a repeated unknown key passes.
  std::array<bool, N> seen{};
  for (const auto& [key, value] : mapping.entries) {
    // Every key must be text, even one that is then skipped: a null or sequence key fails here.
    auto name = read_text(key, options);
    if (!name) return text::unexpected(std::move(name.error()));
    std::size_t k = 0;
    while (k < N && *name != fields[k]) ++k;
    // An unknown key is skipped without its value being read, so any shape of value is accepted
    // there.
    if (k == N) continue;
    if (seen[k]) return text::unexpected(yaml::error_at(key, text::duplicate_field_message(*name)));
    seen[k] = true;
    // The first field that fails stops the walk; later entries are not read.
    if (auto ok = read_field(k, value); !ok) return ok;
  }
  return {};
}

// Stores a read value into a field, or passes its failure on.
template <class T, class U>
text::Result<void, Error> assign(T& field, Read<U> value) {
  if (!value) return text::unexpected(std::move(value.error()));
  field = std::move(*value);
  return {};
}

text::Result<TemplateVariable, Error> read_template_variable(const Node& node, const YamlParseOptions& options) {
  // A null list item is reported as a missing name at that item, like a mapping with no name key.
  if (is_null(node)) return text::unexpected(yaml::error_at(node, text::missing_field_message("name")));
  if (node.kind != NodeKind::mapping) {
    return text::unexpected(yaml::invalid_type(node, "struct TemplateVariable", options));
  }
  static constexpr std::array<std::string_view, 6> kFields = {"name", "type", "default", "prompt", "choices", "when"};
  TemplateVariable variable;
  bool has_name = false;
  // The case numbers are positions in kFields, with default standing for index 5, "when";
  // reordering kFields means renumbering the cases.
  auto ok = read_fields(node, kFields, options, [&](std::size_t k, const Node& value) -> text::Result<void, Error> {
    switch (k) {
      case 0: has_name = true; return assign(variable.name, read_text(value, options));
      case 1: return assign(variable.type, read_kind(value, options));
      case 2: return assign(variable.default_value, read_optional_text(value, options));
      case 3: return assign(variable.prompt, read_optional_text(value, options));
      case 4:
        return assign(variable.choices, read_list<std::string>(value, options, [&](const Node& item) {
                        return read_text(item, options);
                      }));
      default: return assign(variable.when, read_optional_text(value, options));
    }
  });
  if (!ok) return text::unexpected(std::move(ok.error()));
  if (!has_name) return text::unexpected(yaml::error_at(node, text::missing_field_message("name")));
  return variable;
}

text::Result<TemplateManifest, Error> read_template_manifest(const Node* root, const YamlParseOptions& options) {
  TemplateManifest manifest;
  // An empty document or a null root yields the default manifest: version 1 and no variables.
  if (root == nullptr || is_null(*root)) return manifest;
  if (root->kind != NodeKind::mapping) {
    return text::unexpected(yaml::invalid_type(*root, "struct TemplateManifest", options));
  }
  static constexpr std::array<std::string_view, 4> kFields = {"version", "name", "description", "variables"};
  // As with variables, the case numbers follow kFields; default is "variables".
  auto ok = read_fields(*root, kFields, options, [&](std::size_t k, const Node& value) -> text::Result<void, Error> {
    switch (k) {
      case 0: return assign(manifest.version, read_version(value, options));
      case 1: return assign(manifest.name, read_optional_text(value, options));
      case 2: return assign(manifest.description, read_optional_text(value, options));
      default:
        return assign(manifest.variables, read_list<TemplateVariable>(value, options, [&](const Node& item) {
                        return read_template_variable(item, options);
                      }));
    }
  });
  if (!ok) return text::unexpected(std::move(ok.error()));
  return manifest;
}

constexpr std::string_view kManifestFile = "template.yaml";

text::Result<void> check_manifest(const TemplateManifest& manifest) {
  // Because version defaults to 1, a manifest that omits it passes this check.
  if (manifest.version != 1) {
    return text::unexpected(std::string(kManifestFile) + " declares version " + std::to_string(manifest.version) +
                            ", which this renderer does not understand");
  }
  // The keys are views into manifest.variables, which stay alive and unchanged for the whole call.
  std::map<std::string_view, VariableKind> accepted;
  for (const auto& variable : manifest.variables) {
    const std::string& name = variable.name;
    if (name.empty()) return text::unexpected("a template variable needs a name");
    if (accepted.contains(name)) return text::unexpected(std::string(kManifestFile) + " declares '" + name + "' twice");
    // Only a choice must have choices; choices on a variable of another type are not checked.
    if (variable.type == VariableKind::choice && variable.choices.empty()) {
      return text::unexpected("'" + name + "' is a choice with no choices");
    }
    // Variables are checked in list order, so a condition must name a boolean declared earlier. A
    // later declaration, even one that is a boolean, fails as not declared before.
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
    // A variable is added only after its own checks, so a `when` that names the variable itself
    // fails as not declared before it.
    accepted.emplace(name, variable.type);
  }
  return {};
}

}  // namespace

// Reading failures and record-shape failures are prefixed with "parsing template.yaml: " and
// placed in the source by yaml_error_text. Declaration failures from check_manifest pass on as
// they are.
text::Result<TemplateManifest> parse_template_manifest(std::string_view manifest_yaml) {
  const yaml::YamlParseOptions options = yaml::default_yaml_options();
  auto reading_failure = [&](const yaml::Error& error) {
    return text::unexpected("parsing " + std::string(kManifestFile) + ": " +
                            yaml::yaml_error_text(error, manifest_yaml));
  };
  auto document = yaml::read_yaml_document(manifest_yaml, options);
  if (!document) return reading_failure(document.error());
  // A document that holds no node, such as an empty text, is passed as a null root and reads as
  // the default manifest.
  auto manifest = read_template_manifest(*document ? &**document : nullptr, options);
  if (!manifest) return reading_failure(manifest.error());
  if (auto ok = check_manifest(*manifest); !ok) return text::unexpected(std::move(ok.error()));
  return std::move(*manifest);
}

}  // namespace templates
