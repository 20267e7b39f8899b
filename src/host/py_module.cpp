// The module orvane_recipe_check._native: its definition, its execution step
// and the seven host functions. Each function binds and converts its
// arguments, reads the JSON ones into records, runs one operation and returns
// the result as JSON text. Conversion of every argument comes before any
// reading, and reading goes in parameter order, so the first problem reported
// is the first in that order.

#include <Python.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check/check.h"
#include "host/py_binding.h"
#include "host/py_errors.h"
#include "judges/parse.h"
#include "judges/schema.h"
#include "records/records.h"
#include "template/identity.h"
#include "template/manifest.h"
#include "template/render.h"
#include "template/variables.h"

namespace {

using host::raise_value_error;
using host::without_lock;

const char kVersion[] = RECIPE_VERSION;
constexpr std::size_t kResultReserve = 128;

// ---- Argument descriptions ------------------------------------------------

constexpr const char* kSnapshotParams[] = {"snapshot_json"};
constexpr const char* kManifestParams[] = {"manifest_yaml"};
constexpr const char* kResolveParams[] = {"manifest_yaml", "supplied_json"};
constexpr const char* kRenderParams[] = {"snapshot_json", "variables_json"};
constexpr const char* kIdentityParams[] = {"snapshot_json", "slug", "name"};
constexpr const char* kSourcesParams[] = {"sources_json"};

constexpr host::Signature kCheckSignature{"check_recipe_files_json", kSnapshotParams, 1};
constexpr host::Signature kManifestSignature{"parse_template_manifest_json", kManifestParams, 1};
constexpr host::Signature kResolveSignature{"resolve_template_variables_json", kResolveParams, 2};
constexpr host::Signature kRenderSignature{"render_template_json", kRenderParams, 2};
constexpr host::Signature kIdentitySignature{"ensure_identity_json", kIdentityParams, 2};
constexpr host::Signature kJudgesSignature{"parse_judge_definitions_json", kSourcesParams, 1};

// ---- The host functions -----------------------------------------------------

using Texts1 = host::TextArguments<1>;
using Texts2 = host::TextArguments<2>;
using Texts3 = host::TextArguments<3>;

// Raises ValueError with prefix + message; the body then returns false.
bool fail(std::string_view prefix, const std::string& message) {
  raise_value_error(prefix, message);
  return false;
}

// The road every host function with parameters takes: bind and convert the
// arguments, then let the body read, run and write the result into a buffer
// with room for 128 bytes. The body's records are gone when it returns, so
// only the result text is left when the str is made.
template <class Texts, class Body>
PyObject* host_call(const host::Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    Body&& body) {
  return host::guarded<PyObject*>(nullptr, [&]() -> PyObject* {
    Texts text;
    if (!host::bind_text_arguments(signature, args, nargs, kwnames, text)) return nullptr;
    std::string out;
    out.reserve(kResultReserve);
    if (!body(text, out)) return nullptr;
    return host::text_result(out);
  });
}

PyObject* check_recipe_files_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return host_call<Texts1>(kCheckSignature, args, nargs, kwnames, [](const Texts1& text, std::string& out) {
    auto snapshot = records::read_recipe_files_json(*text[0]);
    if (!snapshot) return fail("invalid recipe snapshot: ", snapshot.error());
    records::CheckReport report = without_lock([&] { return check::check_recipe(std::move(*snapshot)); });
    records::write_check_report_json(out, report);
    return true;
  });
}

PyObject* parse_template_manifest_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return host_call<Texts1>(kManifestSignature, args, nargs, kwnames, [](const Texts1& text, std::string& out) {
    auto manifest = templates::parse_template_manifest(*text[0]);
    if (!manifest) return fail("", manifest.error());
    templates::write_template_manifest_json(out, *manifest);
    return true;
  });
}

PyObject* resolve_template_variables_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return host_call<Texts2>(kResolveSignature, args, nargs, kwnames, [](const Texts2& text, std::string& out) {
    // The manifest comes first: a faulty manifest is reported even when the
    // supplied values are malformed too.
    auto manifest = templates::parse_template_manifest(*text[0]);
    if (!manifest) return fail("", manifest.error());
    auto supplied = templates::read_supplied_values_json(*text[1]);
    if (!supplied) return fail("invalid variables: ", supplied.error());
    auto resolved = templates::resolve_variables(*manifest, *supplied);
    if (!resolved) return fail("", resolved.error());
    templates::write_resolved_variables_json(out, *resolved);
    return true;
  });
}

PyObject* render_template_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return host_call<Texts2>(kRenderSignature, args, nargs, kwnames, [](const Texts2& text, std::string& out) {
    auto snapshot = records::read_recipe_files_json(*text[0]);
    if (!snapshot) return fail("invalid template snapshot: ", snapshot.error());
    auto variables = templates::read_resolved_variables_json(*text[1]);
    if (!variables) return fail("invalid variables: ", variables.error());
    auto rendered =
        without_lock([&] { return templates::render_template(std::move(*snapshot), std::move(*variables)); });
    if (!rendered) return fail("", rendered.error());
    records::write_recipe_files_json(out, *rendered);
    return true;
  });
}

PyObject* ensure_identity_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return host_call<Texts3>(kIdentitySignature, args, nargs, kwnames, [](const Texts3& text, std::string& out) {
    auto snapshot = records::read_recipe_files_json(*text[0]);
    if (!snapshot) return fail("invalid recipe snapshot: ", snapshot.error());
    // An omitted name and None both give the rewrite no name.
    std::optional<std::string> name;
    if (text[2]) name.emplace(*text[2]);
    auto renamed = templates::ensure_identity(std::move(*snapshot), std::string(*text[1]), name);
    if (!renamed) return fail("", renamed.error());
    records::write_recipe_files_json(out, *renamed);
    return true;
  });
}

PyObject* parse_judge_definitions_json(PyObject*, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  return host_call<Texts1>(kJudgesSignature, args, nargs, kwnames, [](const Texts1& text, std::string& out) {
    auto sources = records::read_judge_source_list_json(*text[0]);
    if (!sources) return fail("invalid judge sources: ", sources.error());
    auto parsed = without_lock([&] { return judges::parse_judge_definitions(std::move(*sources)); });
    if (!parsed) return fail("", parsed.error());
    // The definitions as JSON take about as many bytes as their sources did.
    out.reserve(text[0]->size() + kResultReserve);
    judges::write_parsed_judges_json(out, *parsed);
    return true;
  });
}

PyObject* judge_definition_schema_json(PyObject*, PyObject*) {
  return host::guarded<PyObject*>(nullptr,
                                  [&]() -> PyObject* { return host::text_result(judges::judge_definition_schema()); });
}

// ---- Method table -------------------------------------------------------------

using FastFunction = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t, PyObject*);

PyCFunction as_method(FastFunction f) { return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(f)); }

constexpr int kFast = METH_FASTCALL | METH_KEYWORDS;

// Registration order is the order of __all__.
PyMethodDef native_functions[] = {
    {"check_recipe_files_json", as_method(check_recipe_files_json), kFast,
     "check_recipe_files_json(snapshot_json)\n--\n\n"
     "Validate a serialized in-memory Recipe snapshot and return a serialized report."},
    {"parse_template_manifest_json", as_method(parse_template_manifest_json), kFast,
     "parse_template_manifest_json(manifest_yaml)\n--\n\n"
     "Parse a serialized `template.yaml` into its manifest."},
    {"resolve_template_variables_json", as_method(resolve_template_variables_json), kFast,
     "resolve_template_variables_json(manifest_yaml, supplied_json)\n--\n\n"
     "Resolve supplied values against a template manifest, filling defaults."},
    {"render_template_json", as_method(render_template_json), kFast,
     "render_template_json(snapshot_json, variables_json)\n--\n\n"
     "Render a serialized template repository snapshot into a Recipe snapshot."},
    {"ensure_identity_json", as_method(ensure_identity_json), kFast,
     "ensure_identity_json(snapshot_json, slug, name=None)\n--\n\n"
     "Make a rendered snapshot answer to `slug`, whatever the template did."},
    {"parse_judge_definitions_json", as_method(parse_judge_definitions_json), kFast,
     "parse_judge_definitions_json(sources_json)\n--\n\n"
     "Strictly parse serialized judge YAML sources into normalized definitions."},
    // An empty doc proper: the host shows the signature and no docstring.
    {"judge_definition_schema_json", judge_definition_schema_json, METH_NOARGS,
     "judge_definition_schema_json()\n--\n\n"},
};

// ---- Start-up -------------------------------------------------------------------

// Appends the name to __all__ (made on first use) and then sets the
// attribute, so the list and the attributes cannot drift apart.
bool add_to_module(PyObject* module, PyObject* name, PyObject* value) {
  PyObject* all = PyObject_GetAttrString(module, "__all__");
  if (all == nullptr) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return false;
    PyErr_Clear();
    all = PyList_New(0);
    if (all == nullptr) return false;
    if (PyObject_SetAttrString(module, "__all__", all) < 0) {
      Py_DECREF(all);
      return false;
    }
  } else if (!PyList_Check(all)) {
    PyObject* type_name = host::type_name_of(all);
    Py_DECREF(all);
    if (type_name == nullptr) return false;
    PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of 'list'", type_name);
    Py_DECREF(type_name);
    return false;
  }
  int appended = PyList_Append(all, name);
  Py_DECREF(all);
  if (appended < 0) {
    PyErr_Clear();
    host::raise_fault("could not append __name__ to __all__");
    return false;
  }
  return PyObject_SetAttr(module, name, value) == 0;
}

bool add_version(PyObject* module) {
  PyObject* name = PyUnicode_FromString("__version__");
  PyObject* value = name != nullptr ? PyUnicode_FromString(kVersion) : nullptr;
  bool ok = value != nullptr && add_to_module(module, name, value);
  Py_XDECREF(value);
  Py_XDECREF(name);
  return ok;
}

// Each function is bound to the module and carries its __name__ as
// __module__; it is added under its own __name__.
bool add_function(PyObject* module, PyObject* module_name, PyMethodDef* def) {
  PyObject* function = PyCFunction_NewEx(def, module, module_name);
  if (function == nullptr) return false;
  PyObject* name = PyObject_GetAttrString(function, "__name__");
  bool ok = false;
  if (name != nullptr && !PyUnicode_Check(name)) {
    PyObject* type_name = host::type_name_of(name);
    if (type_name != nullptr) {
      PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of 'str'", type_name);
      Py_DECREF(type_name);
    }
  } else if (name != nullptr) {
    ok = add_to_module(module, name, function);
  }
  Py_XDECREF(name);
  Py_DECREF(function);
  return ok;
}

bool init_native_module(PyObject* module) {
  if (!add_version(module)) return false;
  PyObject* module_name = PyModule_GetNameObject(module);
  if (module_name == nullptr) return false;
  bool ok = true;
  for (PyMethodDef& def : native_functions) {
    ok = add_function(module, module_name, &def);
    if (!ok) break;
  }
  Py_DECREF(module_name);
  return ok;
}

int exec_native_module(PyObject* module) {
  return host::guarded(-1, [&]() -> int {
    if (!PyModule_Check(module)) {
      PyObject* type_name = host::type_name_of(module);
      if (type_name != nullptr) {
        PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of 'module'", type_name);
        Py_DECREF(type_name);
      }
      return -1;
    }
    return init_native_module(module) ? 0 : -1;
  });
}

PyModuleDef_Slot native_slots[] = {
    {Py_mod_exec, reinterpret_cast<void*>(exec_native_module)},
    {0, nullptr},
};

PyModuleDef native_module = {
    PyModuleDef_HEAD_INIT, "_native", "", 0, nullptr, native_slots, nullptr, nullptr, nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit__native(void) { return PyModuleDef_Init(&native_module); }
