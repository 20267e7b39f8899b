#pragma once
// Host exceptions raised by the module: ValueError for the system's own
// failures, MemoryError for exhausted memory, the fault exception for
// anything else thrown inside our code, and the scoped release of the
// interpreter lock. The fault guard is the only place a
// C++ exception is caught, so none ever unwinds into the interpreter.

#include <Python.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace host {

// The name of an object's type as the host shows it (its __qualname__).
// Returns a new str, or nullptr with an exception set.
PyObject* type_name_of(PyObject* object);

// Raises an exception of the given type with one str argument, the text, and
// returns nullptr. The text is never read as a format string.
PyObject* raise_text(PyObject* type, std::string_view text);

// Raises ValueError with prefix + message and returns nullptr.
PyObject* raise_value_error(std::string_view prefix, std::string_view message);

// A new str holding a result text.
PyObject* text_result(const std::string& text);

// Turns a fault into the fault exception (a BaseException subclass) with
// the fault's text, or a fixed text when it has none. A failure inside this
// step ends the process.
void raise_fault(const char* what) noexcept;

// Runs body, turning anything it throws into a host exception; then the
// function returns `failure`, the host's failure value. Exhausted memory is
// the host's MemoryError: the call's records are gone by then, and the next
// call starts afresh. Anything else thrown is a fault.
template <class R, class F>
R guarded(R failure, F&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_array_new_length& e) {
    raise_fault(e.what());  // a size computed wrongly, not a lack of memory
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    raise_fault(e.what());
  } catch (...) {
    raise_fault(nullptr);
  }
  return failure;
}

// Releases the interpreter lock for its lifetime. Because the destructor
// retakes the lock, a fault thrown while it is released unwinds through here
// and the lock is held again before the guard raises the fault exception.
class ReleasedLock {
 public:
  ReleasedLock() : state_(PyEval_SaveThread()) {}
  ~ReleasedLock() { PyEval_RestoreThread(state_); }
  ReleasedLock(const ReleasedLock&) = delete;
  ReleasedLock& operator=(const ReleasedLock&) = delete;

 private:
  PyThreadState* state_;
};

// Runs an operation on C++ records only, without the interpreter lock. The
// operation takes its inputs by value, so they are freed before the lock is
// retaken; no host object may be touched inside.
template <class F>
auto without_lock(F&& operation) {
  ReleasedLock released;
  return operation();
}

}  // namespace host
