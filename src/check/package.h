#pragma once
// package.json and the lockfiles beside it: the manifest read, the vrin
// section's presence, what the rest of the check keeps of the package
// (PackageFacts), and the pnpm rules for identity and lockfiles.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "check/context.h"
#include "json/value.h"

namespace check {

struct PackageFacts {
  std::optional<std::string> name;             // trimmed, non-empty
  std::optional<std::string> version;          // trimmed, non-empty
  std::optional<std::string> package_manager;  // trimmed, non-empty
  std::optional<json::JsonValue> section;      // package.json#vrin as found, of any type
  std::set<std::string> dependency_names;      // dependencies keys with a non-blank string value
  bool has_runtime_dependencies = false;

  // The vrin value when it is an object, else nullptr.
  const json::JsonObject* section_object() const {
    return section && section->is_object() ? &section->as_object() : nullptr;
  }
};

// The package.json object, or nullopt after appending the one finding that
// tells the driver to skip everything up to the judge files.
std::optional<json::JsonObject> read_package_manifest(CheckContext& ctx);

// Reports a missing vrin object and builds the facts (consuming the manifest).
PackageFacts check_section_and_build_facts(CheckContext& ctx, json::JsonObject manifest);

// Name, lockfile presence, packageManager, foreign lockfiles, npm lockfile
// identity, in that order.
void check_identity_and_lockfiles(CheckContext& ctx, const PackageFacts& facts);

// "pnpm@" and an exact x.y.z version (a "+hash" and then a "-pre" suffix cut).
bool is_pnpm_package_manager(std::string_view value);

// The key of one dependencies entry when its value is a non-blank string.
std::optional<std::string> versioned_dependency_name(const std::string& key, const json::JsonValue& value);

}  // namespace check
