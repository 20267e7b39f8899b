// package.json#vrin.runtime: the Python project the Recipe needs (a project
// directory and a lockfile inside the Recipe, optional imports) and the system
// packages it needs. Runtime findings carry no help.

#include <array>
#include <string>

#include "check/findings.h"
#include "check/section_steps.h"
#include "text/unicode.h"

namespace check {

namespace {

// Each of these names the object a finding is about, and fills the first '{}' of every runtime
// row.
constexpr std::string_view kRuntime = "package.json#vrin.runtime";
constexpr std::string_view kPython = "package.json#vrin.runtime.python";
constexpr std::string_view kSystem = "package.json#vrin.runtime.system";

// A key of runtime, runtime.python or runtime.system that is not in its table draws one
// kUnknownField finding.
constexpr std::array<std::string_view, 2> kRuntimeFields = {"python", "system"};
constexpr std::array<std::string_view, 4> kPythonFields = {"imports", "lockfile", "project", "version"};
constexpr std::array<std::string_view, 1> kSystemFields = {"packages"};

// Every runtime row but kPathOutside uses the code vrin.runtime_invalid, and each leaves its help
// empty.
constexpr FindingRow kNotObject{"vrin.runtime_invalid", "{} must be an object", ""};
constexpr FindingRow kUnknownField = kNotObject.variant("{} contains unknown field '{}'", "");
constexpr FindingRow kPathMissing = kNotObject.variant("{}.{} must be a non-empty relative path", "");
constexpr FindingRow kImportsInvalid = kNotObject.variant("{}.imports must be an array of non-empty module names", "");
constexpr FindingRow kPackagesInvalid = kNotObject.variant("{}.packages must contain only { id, version } objects", "");
constexpr FindingRow kPathOutside{"vrin.runtime_path_invalid", "{}.{} must resolve inside the recipe: {}", ""};

// An empty array passes. Each item must be an object holding exactly "id" and "version", both
// non-blank strings, so {"id": "x"} or an extra key fails the whole list.
bool is_package_list(const json::JsonValue* packages) {
  if (packages == nullptr || !packages->is_array()) return false;
  for (const auto& item : packages->as_array()) {
    if (!item.is_object()) return false;
    for (const auto& [key, value] : item.as_object()) {
      if (key != "id" && key != "version") return false;
    }
    const auto* id = item.find("id");
    const auto* version = item.find("version");
    if (id == nullptr || !is_non_blank_string(*id) || version == nullptr || !is_non_blank_string(*version)) {
      return false;
    }
  }
  return true;
}

// The path must already be in snapshot form: a '\', a leading "./" or a
// leading or trailing '/' would be changed by normalization and is refused.
void check_python_path(const json::JsonValue& python, const std::string& key, CheckContext& ctx) {
  const auto* value = python.find(key);
  // A missing or blank value gets kPathMissing and nothing more, so no kPathOutside finding
  // follows it.
  if (report_missing_or_wrong_kind(ctx, kPathMissing, "package.json", value, ValueKind::non_blank_string,
                                   {kPython, key})) {
    return;
  }
  // The trimmed value is what gets checked, so " uv.lock " is accepted where "uv.lock" would be.
  const std::string v(text::trim_unicode_whitespace(value->as_string()));
  bool inside = !v.empty() && normalize_path(v) == v;
  // "project" must name a snapshot directory and "lockfile" a snapshot file. A path that exists as
  // the other kind fails just as an absent one does.
  if (inside) inside = key == "project" ? ctx.directories.contains(v) : ctx.files.contains(v);
  // Each failure above, whether empty, not in snapshot form or not found, gives one kPathOutside
  // finding quoting the trimmed value.
  if (!inside) {
    push_finding(ctx, kPathOutside, "package.json", {kPython, key, v});
  }
}

}  // namespace

void check_runtime(const json::JsonValue& runtime, CheckContext& ctx) {
  // A non-object runtime ends the check here, so none of its fields are looked at.
  if (report_wrong_kind(ctx, kNotObject, "package.json", runtime, ValueKind::object, {kRuntime})) return;
  report_unknown_fields(ctx, kUnknownField, "package.json", runtime.as_object(), kRuntimeFields, kRuntime);
  if (const auto* python = runtime.find("python")) {
    // This returns from check_runtime as a whole, so a non-object python also skips the system
    // checks below.
    if (report_wrong_kind(ctx, kNotObject, "package.json", *python, ValueKind::object, {kPython})) return;
    report_unknown_fields(ctx, kUnknownField, "package.json", python->as_object(), kPythonFields, kPython);
    check_python_path(*python, "project", ctx);
    check_python_path(*python, "lockfile", ctx);
    // The imports key is read with find, so the pointer passed here is null when the key is
    // absent.
    report_wrong_kind(ctx, kImportsInvalid, "package.json", python->find("imports"), ValueKind::non_blank_string_array,
                      {kPython});
  }
  if (const auto* system = runtime.find("system")) {
    if (report_wrong_kind(ctx, kNotObject, "package.json", *system, ValueKind::object, {kSystem})) return;
    report_unknown_fields(ctx, kUnknownField, "package.json", system->as_object(), kSystemFields, kSystem);
    // A missing packages key reaches is_package_list as nullptr and fails, so packages is required
    // whenever system is present.
    if (!is_package_list(system->find("packages"))) {
      push_finding(ctx, kPackagesInvalid, "package.json", {kSystem});
    }
  }
}

}  // namespace check
