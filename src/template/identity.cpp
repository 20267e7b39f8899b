// The identity rewrite: a rendered Recipe's Runtime manifest takes the
// caller's name (or the slug) and moves to .orvane/<slug>.yaml, and its
// package.json and npm lockfiles take the slug as their name. A file whose
// identity already matches keeps its text byte for byte.

#include "template/identity.h"

#include <cstddef>
#include <string_view>

#include "json/reader.h"
#include "json/scanner.h"
#include "json/value.h"
#include "json/writer.h"
#include "template/output_paths.h"
#include "text/unicode.h"
#include "yaml/reader.h"
#include "yaml/writer.h"

namespace templates {

namespace {

constexpr std::string_view kManifestFolder = ".orvane/";
constexpr std::size_t kMaxSlugBytes = 63;

// A slug is lowercase kebab-case of 1 to 63 bytes.
bool is_slug(std::string_view slug) { return slug.size() <= kMaxSlugBytes && text::is_kebab_case(slug); }

// The Runtime manifest sits directly under .orvane/ and ends in .yaml or
// .yml, exactly as written.
bool is_runtime_manifest(std::string_view path) {
  if (!path.starts_with(kManifestFolder)) return false;
  std::string_view rest = path.substr(kManifestFolder.size());
  return rest.find('/') == std::string_view::npos && (rest.ends_with(".yaml") || rest.ends_with(".yml"));
}

struct PackagePaths {
  std::string package_json;
  std::string package_lock;
  std::string shrinkwrap;
};

// The manifest's `path` is the package root; absent, empty or "." is the
// snapshot root.
text::Result<PackagePaths> package_paths(const json::JsonObject& manifest) {
  std::string folder;
  if (auto it = manifest.find("path"); it != manifest.end()) {
    if (!it->second.is_string()) return text::unexpected("Runtime manifest path must be a string");
    std::string_view root = it->second.as_string();
    if (!root.empty() && root != ".") {
      while (!root.empty() && root.back() == '/') root.remove_suffix(1);
      folder.assign(root);
      folder += '/';
    }
  }
  PackagePaths paths{folder + "package.json", folder + "package-lock.json", folder + "npm-shrinkwrap.json"};
  if (auto ok = check_output_path(paths.package_json); !ok) return text::unexpected(ok.error());
  return paths;
}

// One JSON document whose value is an object; any other value fails with
// the reader's wrong-kind message.
text::Result<json::JsonValue, json::JsonError> read_json_object(std::string_view content) {
  json::Scanner scanner(content);
  json::JsonValue value;
  if (scanner.peek() == json::Token::object) {
    scanner.read_value(value);
  } else {
    scanner.fail_invalid_type("a map");
  }
  scanner.finish();
  if (scanner.failed()) return text::unexpected(scanner.take_error());
  return value;
}

// Sets `name` to the slug unless it already is that text; true when set.
bool set_name(json::JsonObject& object, const std::string& slug) {
  auto it = object.find("name");
  if (it != object.end() && it->second.is_string() && it->second.as_string() == slug) return false;
  object.insert_or_assign("name", json::JsonValue(slug));
  return true;
}

// The form in which a rewritten package.json or lockfile is written.
std::string indented_json(const json::JsonValue& value) {
  std::string out;
  json::write_json_indented(out, value);
  out += '\n';
  return out;
}

text::Result<void> rename_package_json(records::RecipeFile& file, const std::string& slug) {
  if (!file.content) return text::unexpected("package.json was not read");
  auto package = read_json_object(*file.content);
  if (!package) return text::unexpected("parsing package.json: " + json::json_error_text(package.error()));
  if (set_name(package->as_object(), slug)) file.content = indented_json(*package);
  return {};
}

// A lockfile names the package at its top and, when it has one, in the root
// entry of `packages` (the key "").
text::Result<void> rename_lockfile(records::RecipeFile& file, const std::string& slug) {
  if (!file.content) return text::unexpected(file.path + " was not read");
  auto lock = read_json_object(*file.content);
  if (!lock) return text::unexpected("parsing " + file.path + ": " + json::json_error_text(lock.error()));
  json::JsonObject& top = lock->as_object();
  bool changed = set_name(top, slug);
  if (auto packages = top.find("packages"); packages != top.end() && packages->second.is_object()) {
    json::JsonObject& entries = packages->second.as_object();
    if (auto root = entries.find(""); root != entries.end() && root->second.is_object()) {
      changed = set_name(root->second.as_object(), slug) || changed;
    }
  }
  if (changed) file.content = indented_json(*lock);
  return {};
}

// Aliases come out expanded, so a small manifest can stand for a text far
// larger than itself; the writer stops at this size, and at the reader's
// node and scalar budgets, since the next rewrite must read the text again.
constexpr std::size_t kMaxManifestBytes = std::size_t{16} << 20;

// The manifest as YAML that reads back, under the settings it was read
// with, to the same mapping. Reading it back is the proof; the writer's own
// bounds keep that read no larger than one more read of a manifest.
text::Result<std::string> write_manifest(const json::JsonValue& manifest) {
  const yaml::YamlParseOptions options = yaml::default_yaml_options();
  auto written = yaml::write_yaml_mapping(manifest.as_object(), options, kMaxManifestBytes);
  if (!written) return written;
  auto back = yaml::read_yaml_mapping(*written, options);
  if (!back) return text::unexpected(yaml::yaml_error_text(back.error(), *written));
  if (*back != manifest) return text::unexpected("the written YAML reads back as another mapping");
  return written;
}

}  // namespace

text::Result<records::RecipeFiles> ensure_identity(records::RecipeFiles snapshot, const std::string& slug,
                                                   const std::optional<std::string>& name) {
  if (!is_slug(slug)) return text::unexpected("invalid Runtime slug");
  if (auto ok = check_output_paths(snapshot); !ok) return text::unexpected(ok.error());
  std::string target = std::string(kManifestFolder) + slug + ".yaml";

  std::size_t manifest_index = snapshot.files.size();
  for (std::size_t i = 0; i < snapshot.files.size(); ++i) {
    if (!is_runtime_manifest(snapshot.files[i].path)) continue;
    if (manifest_index != snapshot.files.size()) {
      return text::unexpected("the Recipe declares more than one Runtime manifest, so which one names it is ambiguous");
    }
    manifest_index = i;
  }
  // Without a Runtime manifest there is no identity to enforce.
  if (manifest_index == snapshot.files.size()) return snapshot;

  records::RecipeFile& manifest_file = snapshot.files[manifest_index];
  if (!manifest_file.content) return text::unexpected("Runtime manifest was not read");
  const std::string& source = *manifest_file.content;
  auto manifest = yaml::read_yaml_mapping(source, yaml::default_yaml_options());
  if (!manifest)
    return text::unexpected("parsing Runtime manifest: " + yaml::yaml_error_text(manifest.error(), source));
  auto paths = package_paths(manifest->as_object());
  if (!paths) return text::unexpected(paths.error());

  // The manifest is written anew only when its name differs; the text then
  // loses its comments and key order, which is the price of a rewrite.
  const std::string& desired = name ? *name : slug;
  std::optional<std::string> manifest_text;
  const json::JsonValue* current = manifest->find("name");
  if (!(current && current->is_string() && current->as_string() == desired)) {
    manifest->as_object().insert_or_assign("name", json::JsonValue(desired));
    auto written = write_manifest(*manifest);
    if (!written) return text::unexpected("serializing Runtime manifest: " + written.error());
    manifest_text = std::move(*written);
  }

  // Files are visited in snapshot order, so of two broken files the first
  // listed is reported.
  for (std::size_t i = 0; i < snapshot.files.size(); ++i) {
    records::RecipeFile& file = snapshot.files[i];
    text::Result<void> done;
    if (i == manifest_index) {
      file.path = target;
      if (manifest_text) file.content = std::move(*manifest_text);
    } else if (file.path == paths->package_json) {
      done = rename_package_json(file, slug);
    } else if (file.path == paths->package_lock || file.path == paths->shrinkwrap) {
      done = rename_lockfile(file, slug);
    }
    if (!done) return text::unexpected(done.error());
  }
  if (auto ok = check_output_paths(snapshot); !ok) return text::unexpected(ok.error());
  return snapshot;
}

}  // namespace templates
