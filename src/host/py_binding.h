#pragma once
// Argument binding and text conversion for the host functions. Every host
// function with parameters describes them in one Signature; bind_arguments
// owns every argument-error message, so the texts stay in one place.

#include <Python.h>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace host {

struct Signature {
  const char* function;                 // the function's name, as the host sees it
  std::span<const char* const> params;  // parameter names in order
  std::size_t required;                 // the leading parameters that must be given
};

// Fills slots[i] with the argument bound to params[i] (borrowed), or nullptr
// when an optional parameter is not given. On failure a TypeError is set and
// false returned. Order of the checks: positional count, then each keyword in
// the order given, then the missing required parameters.
bool bind_arguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                    std::span<PyObject*> slots);

// The UTF-8 texts of a call's arguments, with what keeps them alive. An ASCII
// str is viewed in place. Any other str is encoded into a temporary bytes
// object held here and released with the holder: asking the host for the
// str's own UTF-8 form would leave a copy of the whole argument attached to
// the caller's str for as long as that str lives. Destroy it with the
// interpreter lock held.
template <std::size_t N>
class TextArguments {
 public:
  TextArguments() = default;
  TextArguments(const TextArguments&) = delete;
  TextArguments& operator=(const TextArguments&) = delete;
  ~TextArguments() {
    for (PyObject* owner : owners_) Py_XDECREF(owner);
  }

  const std::optional<std::string_view>& operator[](std::size_t i) const { return texts_[i]; }
  std::span<std::optional<std::string_view>> texts() { return texts_; }
  std::span<PyObject*> owners() { return owners_; }

 private:
  std::array<std::optional<std::string_view>, N> texts_{};
  std::array<PyObject*, N> owners_{};
};

// The UTF-8 view of a str argument (or an instance of a str subclass), valid
// while the argument and `owner` live; owner receives the temporary that
// holds the text when it is not a view into the str (a new reference, or
// stays nullptr). A non-str argument raises TypeError, a str without a UTF-8
// form the host's UnicodeEncodeError; both carry the note
// "while processing '<param>'" where the host supports notes.
std::optional<std::string_view> text_argument(PyObject* value, const char* param, PyObject*& owner);

// Binds the call and converts every given argument, in parameter order, into
// texts[i], keeping its temporary in owners[i]. An optional parameter that is
// not given, or is given as None, stays empty. On failure the exception is
// set and false returned.
bool bind_text_arguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                         std::span<std::optional<std::string_view>> texts, std::span<PyObject*> owners);

template <std::size_t N>
bool bind_text_arguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                         TextArguments<N>& texts) {
  return bind_text_arguments(signature, args, nargs, kwnames, texts.texts(), texts.owners());
}

}  // namespace host
