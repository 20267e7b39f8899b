// package.json#vrin.runtime: the Python project the Recipe needs (a project
// directory and a lockfile inside the Recipe, optional imports) and the system
// packages it needs. Runtime findings carry no help.

#include <string>

#include "check/section_steps.h"
#include "text/unicode.h"

namespace check {

namespace {

void push_runtime(CheckContext& ctx, std::string message) {
  push_package_finding(ctx, "vrin.runtime_invalid", std::move(message), std::nullopt);
}

bool is_non_blank_string(const json::JsonValue* v) {
  return v != nullptr && v->is_string() && !text::is_blank(v->as_string());
}

bool is_module_list(const json::JsonValue& imports) {
  if (!imports.is_array()) return false;
  for (const auto& item : imports.as_array()) {
    if (!is_non_blank_string(&item)) return false;
  }
  return true;
}

bool is_package_list(const json::JsonValue* packages) {
  if (packages == nullptr || !packages->is_array()) return false;
  for (const auto& item : packages->as_array()) {
    if (!item.is_object()) return false;
    for (const auto& [key, value] : item.as_object()) {
      if (key != "id" && key != "version") return false;
    }
    if (!is_non_blank_string(item.find("id")) || !is_non_blank_string(item.find("version"))) return false;
  }
  return true;
}

// The path must already be in snapshot form: a '\', a leading "./" or a
// leading or trailing '/' would be changed by normalization and is refused.
void check_python_path(const json::JsonValue& python, const std::string& key, CheckContext& ctx) {
  const auto* value = python.find(key);
  if (!is_non_blank_string(value)) {
    push_runtime(ctx, "package.json#vrin.runtime.python." + key + " must be a non-empty relative path");
    return;
  }
  const std::string v(text::trim_unicode_whitespace(value->as_string()));
  bool inside = !v.empty() && normalize_path(v) == v;
  if (inside) inside = key == "project" ? ctx.directories.contains(v) : ctx.files.contains(v);
  if (!inside) {
    push_package_finding(ctx, "vrin.runtime_path_invalid",
                         "package.json#vrin.runtime.python." + key + " must resolve inside the recipe: " + v,
                         std::nullopt);
  }
}

}  // namespace

void check_runtime(const json::JsonValue& runtime, CheckContext& ctx) {
  if (!runtime.is_object()) {
    push_runtime(ctx, "package.json#vrin.runtime must be an object");
    return;
  }
  for (const auto& [key, value] : runtime.as_object()) {
    if (key == "python" || key == "system") continue;
    push_runtime(ctx, "package.json#vrin.runtime contains unknown field '" + key + "'");
  }
  if (const auto* python = runtime.find("python")) {
    if (!python->is_object()) {
      push_runtime(ctx, "package.json#vrin.runtime.python must be an object");
      return;
    }
    for (const auto& [key, value] : python->as_object()) {
      if (key == "project" || key == "lockfile" || key == "version" || key == "imports") continue;
      push_runtime(ctx, "package.json#vrin.runtime.python contains unknown field '" + key + "'");
    }
    check_python_path(*python, "project", ctx);
    check_python_path(*python, "lockfile", ctx);
    if (const auto* imports = python->find("imports"); imports && !is_module_list(*imports)) {
      push_runtime(ctx, "package.json#vrin.runtime.python.imports must be an array of non-empty module names");
    }
  }
  if (const auto* system = runtime.find("system")) {
    if (!system->is_object()) {
      push_runtime(ctx, "package.json#vrin.runtime.system must be an object");
      return;
    }
    for (const auto& [key, value] : system->as_object()) {
      if (key == "packages") continue;
      push_runtime(ctx, "package.json#vrin.runtime.system contains unknown field '" + key + "'");
    }
    if (!is_package_list(system->find("packages"))) {
      push_runtime(ctx, "package.json#vrin.runtime.system.packages must contain only { id, version } objects");
    }
  }
}

}  // namespace check
