"""Timing and reporting helpers shared by the benchmarks that run_all.py
collects. Each benchmark prints its own lines for a reader and, for
run_all.py, one line per figure: "RESULT " and a JSON object with the
benchmark's name, our time and, where there is one, the peer's name and time
(seconds, best of the rounds).

The benchmarks build their hostile inputs with the tests' own builders
(tests/python/hostile_inputs.py) and bound a child process with theirs
(tests/python/bounded.py); importing this module puts that folder on the
path."""

from __future__ import annotations

import importlib
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "python"))


def peer(module, package):
    """The peer's module, or None (said on stdout) when it is not installed:
    its figures are left out."""
    try:
        return importlib.import_module(module)
    except ImportError:
        print(f"{module}: not installed (pip install {package}), its figures are left out")
        return None


def best_and_median(fn, rounds, clock=time.perf_counter):
    """The best and the median of `rounds` calls of fn, in seconds of the
    clock (the wall clock, or time.process_time for the CPU time)."""
    times = []
    for _ in range(rounds):
        start = clock()
        fn()
        times.append(clock() - start)
    return min(times), statistics.median(times)


def build_cpp_driver(name):
    """Builds a C++ benchmark driver (bench/<name>.cpp, a CMake target of the
    RECIPE_BUILD_BENCH option) and returns its path: in the Release tree
    build/bench-drivers, or in the tree that RECIPE_BENCH_TREE names, which
    was configured with the option (scripts/test's build/cpp)."""
    given = os.environ.get("RECIPE_BENCH_TREE")
    build = pathlib.Path(given) if given else ROOT / "build" / "bench-drivers"
    if not given:
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
             "-DRECIPE_BUILD_BENCH=ON", "-DRECIPE_BUILD_TESTS=OFF", "-DRECIPE_BUILD_MODULE=OFF"],
            check=True,
            stdout=subprocess.DEVNULL,
        )
    subprocess.run(["cmake", "--build", str(build), "--target", name], check=True, stdout=subprocess.DEVNULL)
    return build / "bench" / name


def run_cpp_driver(name, data, input_name, rounds):
    """Builds the driver, runs it on data written to input_name, and returns
    its figures: measure name to (best, median) seconds."""
    exe = build_cpp_driver(name)
    with tempfile.TemporaryDirectory() as tmp:
        source = pathlib.Path(tmp) / input_name
        source.write_bytes(data)
        out = subprocess.run([str(exe), str(source), str(rounds)], check=True, capture_output=True, text=True)
    figures = {}
    for line in out.stdout.splitlines():
        measure, best, median = line.split()
        figures[measure] = (float(best), float(median))
    return figures


def result(name, ours, peer=None, peer_time=None, note=""):
    """One figure for run_all.py; times in seconds."""
    print("RESULT " + json.dumps({"name": name, "ours": ours, "peer": peer, "peer_time": peer_time, "note": note}))
