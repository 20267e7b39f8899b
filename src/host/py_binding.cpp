// Binding of positional and keyword arguments to a Signature, and conversion
// of a bound argument to its UTF-8 text. All argument errors are TypeError
// with the texts below; keyword names are compared exactly, letter case
// included.

#include "host/py_binding.h"

#include <array>
#include <string>
#include <vector>

#include "host/py_errors.h"

namespace host {

namespace {

// "f() takes 1 positional arguments but 2 were given"; "arguments" stays
// plural whatever the count.
void raise_positional_count(const Signature& s, Py_ssize_t given) {
  std::string text(s.function);
  text.append("() takes ");
  if (s.required == s.params.size()) {
    text.append(std::to_string(s.params.size()));
  } else {
    text.append("from ").append(std::to_string(s.required)).append(" to ").append(std::to_string(s.params.size()));
  }
  text.append(" positional arguments but ").append(std::to_string(given));
  text.append(given == 1 ? " was given" : " were given");
  raise_text(PyExc_TypeError, text);
}

// Names in single quotes: 'a'; 'a' and 'b'; 'a', 'b', and 'c'.
void raise_missing(const Signature& s, std::span<PyObject*> slots) {
  std::vector<const char*> missing;
  for (std::size_t i = 0; i < s.required; ++i) {
    if (slots[i] == nullptr) missing.push_back(s.params[i]);
  }
  std::string text(s.function);
  text.append("() missing ").append(std::to_string(missing.size())).append(" required positional ");
  text.append(missing.size() == 1 ? "argument" : "arguments").append(": ");
  for (std::size_t i = 0; i < missing.size(); ++i) {
    if (i > 0) text.append(missing.size() == 2 ? " and " : (i + 1 == missing.size() ? ", and " : ", "));
    text.append("'").append(missing[i]).append("'");
  }
  raise_text(PyExc_TypeError, text);
}

// The position of the parameter a keyword names, or -1.
Py_ssize_t find_parameter(const Signature& s, PyObject* keyword) {
  if (!PyUnicode_Check(keyword)) return -1;
  for (std::size_t i = 0; i < s.params.size(); ++i) {
    if (PyUnicode_CompareWithASCIIString(keyword, s.params[i]) == 0) return static_cast<Py_ssize_t>(i);
  }
  return -1;
}

// Attaches the note to the exception being raised. A host without notes, or
// a failure to attach one, leaves the exception as it was.
void add_note(const char* param) {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (value != nullptr) {
    PyObject* note = PyUnicode_FromFormat("while processing '%s'", param);
    PyObject* method = note != nullptr ? PyUnicode_FromString("add_note") : nullptr;
    PyObject* done = method != nullptr ? PyObject_CallMethodObjArgs(value, method, note, nullptr) : nullptr;
    if (done == nullptr) PyErr_Clear();
    Py_XDECREF(done);
    Py_XDECREF(method);
    Py_XDECREF(note);
  }
  PyErr_Restore(type, value, traceback);
}

void raise_not_text(PyObject* value) {
  if (value == Py_None) {
    PyErr_SetString(PyExc_TypeError, "'None' is not an instance of 'str'");
    return;
  }
  PyObject* name = type_name_of(value);
  if (name == nullptr) return;
  PyErr_Format(PyExc_TypeError, "'%U' object is not an instance of 'str'", name);
  Py_DECREF(name);
}

}  // namespace

bool bind_arguments(const Signature& s, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    std::span<PyObject*> slots) {
  for (PyObject*& slot : slots) slot = nullptr;
  if (nargs > static_cast<Py_ssize_t>(s.params.size())) {
    raise_positional_count(s, nargs);
    return false;
  }
  for (Py_ssize_t i = 0; i < nargs; ++i) slots[i] = args[i];

  Py_ssize_t nkw = kwnames != nullptr ? PyTuple_Size(kwnames) : 0;
  if (nkw < 0) return false;
  for (Py_ssize_t k = 0; k < nkw; ++k) {
    PyObject* keyword = PyTuple_GetItem(kwnames, k);
    if (keyword == nullptr) return false;
    Py_ssize_t at = find_parameter(s, keyword);
    if (at < 0) {
      const char* format = PyUnicode_Check(keyword) ? "%s() got an unexpected keyword argument '%U'"
                                                    : "%s() got an unexpected keyword argument '%S'";
      PyErr_Format(PyExc_TypeError, format, s.function, keyword);
      return false;
    }
    if (slots[at] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", s.function, s.params[at]);
      return false;
    }
    slots[at] = args[nargs + k];
  }

  for (std::size_t i = 0; i < s.required; ++i) {
    if (slots[i] == nullptr) {
      raise_missing(s, slots);
      return false;
    }
  }
  return true;
}

namespace {

// 1 when every character of the str is ASCII, 0 when not, -1 with an
// exception set. The stable ABI has no direct test, so str.isascii (which
// reads a flag the str keeps) is asked: the method of str itself, so a
// subclass cannot run code of its own here.
int is_ascii_text(PyObject* value) {
  // Looked up once and kept: the method of a built-in type lives as long as
  // the interpreter, and the lock is held here, so there is no race.
  static PyObject* method = nullptr;
  if (method == nullptr) method = PyObject_GetAttrString(reinterpret_cast<PyObject*>(&PyUnicode_Type), "isascii");
  if (method == nullptr) return -1;
  PyObject* answer = PyObject_CallFunctionObjArgs(method, value, nullptr);
  if (answer == nullptr) return -1;
  int ascii = PyObject_IsTrue(answer);
  Py_DECREF(answer);
  return ascii;
}

}  // namespace

std::optional<std::string_view> text_argument(PyObject* value, const char* param, PyObject*& owner) {
  if (!PyUnicode_Check(value)) {
    raise_not_text(value);
    add_note(param);
    return std::nullopt;
  }
  int ascii = is_ascii_text(value);
  if (ascii < 0) {
    add_note(param);
    return std::nullopt;
  }
  if (ascii == 1) {
    // An ASCII str is its own UTF-8 form: the host hands out its characters.
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(value, &size);
    if (data == nullptr) {
      add_note(param);
      return std::nullopt;
    }
    return std::string_view(data, static_cast<std::size_t>(size));
  }
  PyObject* bytes = PyUnicode_AsUTF8String(value);
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (bytes == nullptr || PyBytes_AsStringAndSize(bytes, &data, &size) < 0) {
    Py_XDECREF(bytes);
    add_note(param);
    return std::nullopt;
  }
  owner = bytes;
  return std::string_view(data, static_cast<std::size_t>(size));
}

bool bind_text_arguments(const Signature& s, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                         std::span<std::optional<std::string_view>> texts, std::span<PyObject*> owners) {
  constexpr std::size_t kMaxParams = 3;
  std::array<PyObject*, kMaxParams> slots;
  if (s.params.size() > kMaxParams || texts.size() != s.params.size() || owners.size() != s.params.size()) {
    PyErr_SetString(PyExc_SystemError, "argument description does not fit its call");
    return false;
  }
  std::span<PyObject*> bound(slots.data(), s.params.size());
  if (!bind_arguments(s, args, nargs, kwnames, bound)) return false;
  for (std::size_t i = 0; i < bound.size(); ++i) {
    texts[i].reset();
    Py_CLEAR(owners[i]);
    if (bound[i] == nullptr || (i >= s.required && bound[i] == Py_None)) continue;
    texts[i] = text_argument(bound[i], s.params[i], owners[i]);
    if (!texts[i]) return false;
  }
  return true;
}

}  // namespace host
