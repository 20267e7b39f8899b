# Sourced by scripts/test and scripts/asan_pytest, from the project folder.
#
#   build_tree DIR [CMAKE ARGS]   configures and builds DIR with the C++ tests
#                                 and the module; JOBS sets the parallel jobs
#   pytest_build DIR [ARGS]       runs the pytest suite against the module of DIR
#
# Both use the interpreter of the project's environment (.venv) when there is
# one. It is the interpreter binary itself, never a wrapper script such as a
# pyenv shim: scripts/asan_pytest preloads the sanitizer runtime into it.

if [ -x .venv/bin/python ]; then
  python_bin="$PWD/.venv/bin/python"
else
  python_bin="$(python3 -c 'import sys; print(sys.executable)')"
fi

build_tree() {
  local dir="$1"
  shift
  cmake -S . -B "$dir" -G Ninja -DRECIPE_BUILD_TESTS=ON -DRECIPE_BUILD_MODULE=ON \
    -DPython_EXECUTABLE="$python_bin" "$@" > /dev/null
  cmake --build "$dir" -j "${JOBS:-$(nproc)}"
}

# A plain CMake build lays the package out under DIR/python; an installed copy
# of the package must not be the one the suite imports.
pytest_build() {
  local dir="$PWD/$1"
  shift
  PYTHONPATH="$dir/python" "$python_bin" -c \
    "import sys, orvane_recipe_check._native as m; sys.exit(not m.__file__.startswith('$dir/'))" ||
    { echo "$0: the module is not imported from $dir" >&2; return 1; }
  PYTHONPATH="$dir/python" "$python_bin" -m pytest -p no:cacheprovider "$@"
}
