#pragma once
// Argument binding and text conversion for the host functions. Every host
// function with parameters describes them in one Signature; bind_arguments
// owns every argument-error message, so the texts stay in one place.

#include <Python.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace host {

struct Signature {
  const char* function;                   // the function's name, as the host sees it
  std::span<const char* const> params;    // parameter names in order
  std::size_t required;                   // the leading parameters that must be given
};

// Fills slots[i] with the argument bound to params[i] (borrowed), or nullptr
// when an optional parameter is not given. On failure a TypeError is set and
// false returned. Order of the checks: positional count, then each keyword in
// the order given, then the missing required parameters.
bool bind_arguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    std::span<PyObject*> slots);

// The UTF-8 view of a str argument (or an instance of a str subclass), valid
// while the argument lives. A non-str argument raises TypeError, a str without
// a UTF-8 form the host's UnicodeEncodeError; both carry the note
// "while processing '<param>'" where the host supports notes.
std::optional<std::string_view> text_argument(PyObject* value, const char* param);

// Binds the call and converts every given argument, in parameter order, into
// texts[i]. An optional parameter that is not given, or is given as None,
// stays empty. On failure the exception is set and false returned.
bool bind_text_arguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                         std::span<std::optional<std::string_view>> texts);

}  // namespace host
