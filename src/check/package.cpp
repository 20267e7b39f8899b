// package.json and lockfile findings. Recipes install with pnpm: only
// pnpm-lock.yaml counts, npm and yarn lockfiles are reported as never read,
// and an npm lockfile that is present is still compared with the package's
// name and version.

#include "check/package.h"

#include <array>
#include <utility>

#include "check/findings.h"
#include "json/reader.h"
#include "text/ascii.h"

namespace check {

namespace {

constexpr std::string_view kManifestPath = "package.json";
constexpr std::string_view kPnpmLockfile = "pnpm-lock.yaml";
// Each of these files is reported as never read when present; the two npm names are also parsed by
// check_npm_lockfile, and yarn.lock is only reported.
constexpr std::array<std::string_view, 3> kForeignLockfiles{"package-lock.json", "npm-shrinkwrap.json", "yarn.lock"};
constexpr std::array<std::string_view, 2> kNpmLockfiles{"package-lock.json", "npm-shrinkwrap.json"};

constexpr FindingRow kManifestMissing{"package.manifest_missing", "Recipe is missing package.json",
                                      "add package.json with a vrin object"};
constexpr FindingRow kManifestUnreadable{"package.manifest_unreadable", "package.json content was not provided",
                                         "supply package.json content to the validator"};
constexpr FindingRow kManifestMalformed{"package.manifest_malformed", "package.json is not valid JSON: {}",
                                        "fix package.json syntax"};
constexpr FindingRow kManifestInvalid{"package.manifest_invalid", "package.json must be an object",
                                      "make the top-level JSON value an object"};
constexpr FindingRow kVrinMissing{
    "package.vrin_missing", "package.json is missing a vrin object",
    "add package.json#vrin; it may be empty when using conventional resource directories"};
constexpr FindingRow kNameMissing{"package.name_missing", "Package is missing name",
                                  "set package.json#name to the recipe identifier"};
constexpr FindingRow kLockfileMissing{
    "package.lockfile_missing", "Recipe declares runtime dependencies but has no lockfile", "commit pnpm-lock.yaml"};
constexpr FindingRow kPackageManagerNotPnpm{"package.package_manager_not_pnpm",
                                            "packageManager must be pnpm@<version>, not '{}'",
                                            "Corepack rejects a bare name or a partial version; or remove the field"};
constexpr FindingRow kLockfileNotPnpm{"package.lockfile_not_pnpm", "Recipes install with pnpm, so {} is never read",
                                      "delete it and commit pnpm-lock.yaml instead"};
constexpr FindingRow kLockfileMalformed{"package.lockfile_malformed", "{} is not valid JSON: {}",
                                        "regenerate the lockfile from the current package.json"};
constexpr FindingRow kLockfileNameMismatch{"package.lockfile_name_mismatch",
                                           "{} {} name '{}' does not match package.json '{}'",
                                           "regenerate the lockfile after changing Recipe identity"};
constexpr FindingRow kLockfileVersionMismatch{"package.lockfile_version_mismatch",
                                              "{} {} version '{}' does not match package.json '{}'",
                                              "regenerate the lockfile after changing Recipe identity"};

// The member is an object with at least one entry (its values are not looked at).
bool is_non_empty_object(const json::JsonObject& object, const std::string& key) {
  auto it = object.find(key);
  // "dependencies": {} gives false here, so an empty dependencies object does not make a pnpm
  // lockfile necessary.
  return it != object.end() && it->second.is_object() && !it->second.as_object().empty();
}

// For name and then version, a finding is pushed only when both the lockfile value (a trimmed
// string) and the package value exist and differ; a missing side is silent. Example: package name
// "a" and lockfile name "b" give a finding with the arguments lockfile, label, "b" and "a".
void compare_identity(CheckContext& ctx, std::string_view lockfile, std::string_view label,
                      const json::JsonObject& location, const PackageFacts& facts) {
  struct Field {
    const char* key;
    const std::optional<std::string>* package_value;
    const FindingRow* mismatch;
  };
  const Field fields[] = {{"name", &facts.name, &kLockfileNameMismatch},
                          {"version", &facts.version, &kLockfileVersionMismatch}};
  for (const auto& [field, package_value, mismatch] : fields) {
    auto lock_value = trimmed_string_field(location, field);
    if (!lock_value || !*package_value || *lock_value == **package_value) continue;
    push_finding(ctx, *mismatch, lockfile, {lockfile, label, *lock_value, **package_value});
  }
}

void check_npm_lockfile(CheckContext& ctx, std::string_view lockfile, const PackageFacts& facts) {
  auto it = ctx.files.find(std::string(lockfile));
  // An absent file, or one listed without content, is skipped here; a present file was already
  // reported as never read by the caller.
  if (it == ctx.files.end() || !it->second) return;
  auto parsed = json::read_json_value(*it->second);
  if (!parsed) {
    // Malformed JSON gets this finding and no identity comparison; a valid non-object root is
    // skipped silently.
    push_finding(ctx, kLockfileMalformed, lockfile, {lockfile, json::json_error_text(parsed.error())});
    return;
  }
  if (!parsed->is_object()) return;
  const auto& root = parsed->as_object();
  // The top level is compared first and the root entry after it, so the same mismatch can be
  // reported twice with different labels.
  compare_identity(ctx, lockfile, "top-level", root, facts);
  const json::JsonValue* packages = parsed->find("packages");
  if (packages == nullptr) return;
  // In npm lockfiles the empty-string key under packages holds the root project's own entry.
  const json::JsonValue* root_entry = packages->find("");
  if (root_entry != nullptr && root_entry->is_object()) {
    compare_identity(ctx, lockfile, "packages[\"\"]", root_entry->as_object(), facts);
  }
}

}  // namespace

// Each failure pushes exactly one finding and returns nullopt: the file is absent, listed without
// content, not valid JSON, or not an object. On success the object is moved out of the parsed
// value.
std::optional<json::JsonObject> read_package_manifest(CheckContext& ctx) {
  auto it = ctx.files.find(std::string(kManifestPath));
  if (it == ctx.files.end()) {
    push_finding(ctx, kManifestMissing, kManifestPath);
    return std::nullopt;
  }
  if (!it->second) {
    push_finding(ctx, kManifestUnreadable, kManifestPath);
    return std::nullopt;
  }
  auto parsed = read_json_or_report(ctx, kManifestMalformed, kManifestPath, *it->second);
  if (!parsed) return std::nullopt;
  if (report_wrong_kind(ctx, kManifestInvalid, kManifestPath, *parsed, ValueKind::object)) return std::nullopt;
  return std::move(parsed->as_object());
}

std::optional<std::string> versioned_dependency_name(const std::string& key, const json::JsonValue& value) {
  // The key is kept only when its value is a non-blank string; for example, "x": "" or an object
  // value is dropped.
  if (!is_non_blank_string(value)) return std::nullopt;
  return key;
}

// A missing or non-object vrin is reported, but the facts are still built. The manifest is taken
// by value, so vrin can be moved into facts.section; the section is kept whatever its kind.
PackageFacts check_section_and_build_facts(CheckContext& ctx, json::JsonObject manifest) {
  auto vrin = manifest.find("vrin");
  report_missing_or_wrong_kind(ctx, kVrinMissing, kManifestPath, vrin == manifest.end() ? nullptr : &vrin->second,
                               ValueKind::object);
  PackageFacts facts;
  facts.name = trimmed_string_field(manifest, "name");
  facts.version = trimmed_string_field(manifest, "version");
  facts.package_manager = trimmed_string_field(manifest, "packageManager");
  auto dependencies = manifest.find("dependencies");
  if (dependencies != manifest.end() && dependencies->second.is_object()) {
    for (const auto& [key, value] : dependencies->second.as_object()) {
      if (auto dependency = versioned_dependency_name(key, value)) facts.dependency_names.insert(*dependency);
    }
  }
  facts.has_runtime_dependencies =
      is_non_empty_object(manifest, "dependencies") || is_non_empty_object(manifest, "optionalDependencies");
  if (vrin != manifest.end()) facts.section = std::move(vrin->second);
  return facts;
}

bool is_pnpm_package_manager(std::string_view value) {
  constexpr std::string_view kPrefix = "pnpm@";
  if (!value.starts_with(kPrefix)) return false;
  std::string_view version = value.substr(kPrefix.size());
  version = version.substr(0, version.find('+'));
  version = version.substr(0, version.find('-'));
  int parts = 0;
  while (true) {
    auto dot = version.find('.');
    // Each dot-separated piece must be ASCII digits. "9.1.0" gives three parts and passes, "9"
    // gives one part, and "9.1.x" fails on its last piece.
    if (!text::is_ascii_digits(version.substr(0, dot))) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    version = version.substr(dot + 1);
  }
  return parts == 3;
}

void check_identity_and_lockfiles(CheckContext& ctx, const PackageFacts& facts) {
  if (!facts.name) {
    push_finding(ctx, kNameMissing, kManifestPath);
  }
  const std::string pnpm_lockfile(kPnpmLockfile);
  // pnpm-lock.yaml counts as present whether it is listed as a file or as a directory entry;
  // either one satisfies the lockfile requirement.
  if (facts.has_runtime_dependencies && !ctx.files.contains(pnpm_lockfile) &&
      !ctx.directories.contains(pnpm_lockfile)) {
    push_finding(ctx, kLockfileMissing, kManifestPath);
  }
  // packageManager may be omitted; if it is present, its trimmed value must pass
  // is_pnpm_package_manager.
  if (facts.package_manager && !is_pnpm_package_manager(*facts.package_manager)) {
    push_finding(ctx, kPackageManagerNotPnpm, kManifestPath, {*facts.package_manager});
  }
  for (auto lockfile : kForeignLockfiles) {
    if (!ctx.files.contains(std::string(lockfile))) continue;
    push_finding(ctx, kLockfileNotPnpm, lockfile, {lockfile});
  }
  // Runs after the foreign-lockfile loop, so a present npm lockfile carries its never-read finding
  // before any identity mismatch.
  for (auto lockfile : kNpmLockfiles) check_npm_lockfile(ctx, lockfile, facts);
}

}  // namespace check
