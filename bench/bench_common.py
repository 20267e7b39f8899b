"""Timing and reporting helpers shared by the benchmarks that run_all.py
collects. Each benchmark prints its own lines for a reader and, for
run_all.py, one line per figure: "RESULT " and a JSON object with the
benchmark's name, our time and, where there is one, the peer's name and time
(seconds, best of the rounds)."""

from __future__ import annotations

import json
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "python"))


def best_and_median(fn, rounds):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        fn()
        times.append(time.perf_counter() - start)
    return min(times), statistics.median(times)


def build_cpp_helper(workdir, name, sources):
    """Compiles a C++ benchmark driver with the given sources (-O3, ICU)."""
    exe = pathlib.Path(workdir) / name
    icu = subprocess.run(["pkg-config", "--libs", "icu-uc", "icu-i18n"], check=True, capture_output=True, text=True)
    subprocess.run(
        ["g++", "-std=c++23", "-O3", "-DNDEBUG", f"-I{ROOT / 'src'}", *map(str, sources), "-o", str(exe)]
        + icu.stdout.split(),
        check=True,
    )
    return exe


def run_cpp_driver(name, sources, data, input_name, rounds):
    """Builds the driver, runs it on data written to input_name, and returns
    its figures: measure name to (best, median) seconds."""
    with tempfile.TemporaryDirectory() as tmp:
        workdir = pathlib.Path(tmp)
        source = workdir / input_name
        source.write_bytes(data)
        exe = build_cpp_helper(workdir, name, sources)
        out = subprocess.run([str(exe), str(source), str(rounds)], check=True, capture_output=True, text=True)
    figures = {}
    for line in out.stdout.splitlines():
        measure, best, median = line.split()
        figures[measure] = (float(best), float(median))
    return figures


def result(name, ours, peer=None, peer_time=None, note=""):
    """One figure for run_all.py; times in seconds."""
    print("RESULT " + json.dumps({"name": name, "ours": ours, "peer": peer, "peer_time": peer_time, "note": note}))
