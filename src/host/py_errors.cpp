// Exception objects of the module. The fault exception type is made on first
// use and kept for the life of the process; it is a type, not module state.

#include "host/py_errors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

const char kFaultTypeName[] = "orvane_recipe_check._native.InternalFault";
const char kGenericFault[] = "internal fault in the native module";

PyObject* fault_type() {
  static PyObject* type = nullptr;
  if (type == nullptr) type = PyErr_NewException(kFaultTypeName, PyExc_BaseException, nullptr);
  return type;
}

// Texts of messages come from our own code; a stray invalid byte must not
// turn a message into a decoding error, so it is replaced.
PyObject* message_str(std::string_view text) {
  return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
}

[[noreturn]] void abort_at_boundary() {
  std::fputs("uncaught panic at ffi boundary\n", stderr);
  std::abort();
}

}  // namespace

PyObject* type_name_of(PyObject* object) {
  PyObject* type = PyObject_Type(object);
  if (type == nullptr) return nullptr;
  PyObject* name = PyObject_GetAttrString(type, "__qualname__");
  Py_DECREF(type);
  if (name != nullptr && PyUnicode_Check(name)) return name;
  // A metaclass may hide __qualname__ behind something that is not a str.
  Py_XDECREF(name);
  PyErr_Clear();
  return PyUnicode_FromString("object");
}

PyObject* raise_text(PyObject* type, std::string_view text) {
  PyObject* value = message_str(text);
  if (value == nullptr) return nullptr;
  PyErr_SetObject(type, value);
  Py_DECREF(value);
  return nullptr;
}

PyObject* raise_value_error(std::string_view prefix, std::string_view message) {
  std::string text;
  text.reserve(prefix.size() + message.size());
  text.append(prefix).append(message);
  return raise_text(PyExc_ValueError, text);
}

PyObject* text_result(const std::string& text) {
  return PyUnicode_FromStringAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
}

void raise_fault(const char* what) noexcept {
  try {
    PyObject* type = fault_type();
    if (type == nullptr) return;  // the host's own error (memory) stays set
    raise_text(type, (what != nullptr && *what != '\0') ? std::string_view(what) : kGenericFault);
  } catch (...) {
    abort_at_boundary();
  }
}

}  // namespace host
