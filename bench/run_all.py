"""Runs every benchmark of the project and prints one table: each figure of
ours, the peer measured in the same run and the ratio (the peer's time over
ours: above 1, ours is faster; for thread scaling, the throughput of the
threads over that of one thread). A peer that is not installed is left out.

    python3 bench/run_all.py [--pythonpath DIR] [--quick | --smoke]

Without --pythonpath the module is built in Release form in build/bench
first. --quick runs every benchmark with fewer rounds. Benchmarks are run by
hand for their figures. --smoke, which scripts/test runs, runs every script
of bench/ once at its smallest size (SMOKE) instead: it proves that each
still runs and that its results are right (each script checks its own), not
how fast it is.
"""

from __future__ import annotations

import argparse
import json
import os
import pathlib
import re
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
BENCH = ROOT / "bench"
ROW = re.compile(r"^(?P<name>\S.*?)\s+(?P<best>\d+\.\d+)\s+(?P<median>\d+\.\d+)\s+(?P<rate>\d+)\s*$")
# The helpers beside the benchmarks; every other script of bench/ has its
# arguments in SMOKE.
HELPERS = {"bench_common.py", "run_all.py"}

# The smallest size of each benchmark: a second or less each (the gate
# budget, whose mixes have one size, takes a few). "{module}" stands for the
# folder of the module under test.
SMOKE = {
    "json_bench.py": [["--files", "20", "--rounds", "1"]],
    "yaml_bench.py": [["--records", "50", "--rounds", "1"]],
    "recipe_bench.py": [["--literals", "200", "--rounds", "1"]],
    "package_bench.py": [["--rounds", "1"]],
    "judges_bench.py": [["--sources", "20", "--rounds", "1"]],
    "render_bench.py": [["--files", "20", "--mb", "0.1", "--rounds", "1"]],
    "text_bench.py": [["--mb", "0.1", "--rounds", "1"]],
    "gate_budget_bench.py": [["--rounds", "1"]],
    "bounds_bench.py": [["--smoke"]],
    "hostile_paths_bench.py": [["--smoke"]],
    "agents_bench.py": [["--agents", "300", "--rounds", "3"]],
    "threads_bench.py": [["--calls", "8", "--rounds", "1"]],
    "snapshot_shapes.py": [["--sizes", "100", "--rounds", "1"]],
    "speed_compare.py": [
        ["--baseline", "{module}", "--current", "{module}", "--rounds", "1", "--smoke"],
        ["--baseline", "{module}", "--current", "{module}", "--shapes", "--sizes", "100", "--shape-rounds", "1"],
    ],
}


def build_module() -> str:
    build = ROOT / "build" / "bench"
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DRECIPE_BUILD_TESTS=OFF", "-DRECIPE_BUILD_MODULE=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "-j", "4"], check=True, stdout=subprocess.DEVNULL)
    return str(build / "python")


class Runner:
    """Runs the benchmark scripts against the module in `pythonpath`; in a
    smoke run, with their SMOKE arguments instead of the ones given."""

    def __init__(self, pythonpath: str, smoke: bool):
        self.pythonpath, self.smoke, self.ran = pythonpath, smoke, set()

    def __call__(self, script: str, args: list[str]) -> str:
        if not self.smoke:
            return self.one(script, args)
        return "".join(self.one(script, [a.format(module=self.pythonpath) for a in given]) for given in SMOKE[script])

    def one(self, script: str, args: list[str]) -> str:
        path = os.pathsep.join([self.pythonpath, str(BENCH), str(ROOT / "tests" / "python")])
        start = time.perf_counter()
        done = subprocess.run([sys.executable, str(BENCH / script), *args], env=dict(os.environ, PYTHONPATH=path),
                              capture_output=True, text=True)
        sys.stderr.write(f"{script}: {time.perf_counter() - start:.{1 if self.smoke else 0}f} s\n")
        if done.returncode != 0:
            sys.stderr.write(done.stdout + done.stderr)
            raise SystemExit(f"{script} {' '.join(args)} failed")
        self.ran.add(script)
        return done.stdout


def table_rows(output: str) -> dict[str, float]:
    """The best times (seconds) of the table rows a benchmark printed."""
    rows = {}
    for line in output.splitlines():
        match = ROW.match(line)
        if match:
            rows[match["name"].strip()] = float(match["best"]) / 1e3
    return rows


def results(output: str) -> list[dict]:
    return [json.loads(line[len("RESULT "):]) for line in output.splitlines() if line.startswith("RESULT ")]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pythonpath")
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--smoke", action="store_true")
    args = parser.parse_args()
    run = Runner(args.pythonpath or build_module(), args.smoke)
    rounds = ["--rounds", "2"] if args.quick else []
    figures: list[dict] = []
    notes: list[str] = []

    def peers(out, name, ours, names):
        """The figures of the peers in the benchmark's table; a note for each
        that is not installed."""
        rows = table_rows(out)
        for peer in names:
            if peer in rows:
                figures.append({"name": name, "ours": rows[ours], "peer": peer, "peer_time": rows[peer]})
            else:
                notes.append(f"{peer}: not installed, no figure")

    peers(run("json_bench.py", rounds), "JSON snapshot read+write (~20 MB)", "ours read+write",
          ["json loads+dumps", "orjson loads+dumps"])
    peers(run("yaml_bench.py", rounds), "YAML document to value (~10 MB)", "ours JsonValue",
          ["PyYAML CSafeLoader", "rapidyaml parse_in_arena"])

    figures += results(run("recipe_bench.py", rounds))
    # package_bench.py repeats the large Recipe of recipe_bench.py; only its
    # other figures are new.
    known = {f["name"] for f in figures}
    figures += [f for f in results(run("package_bench.py", rounds)) if f["name"] not in known]
    figures += results(run("judges_bench.py", rounds))
    figures += results(run("render_bench.py", rounds))
    figures += results(run("text_bench.py", rounds))
    figures += results(run("gate_budget_bench.py", ["--rounds", "1"] if args.quick else []))
    # The hostile inputs of the bounded tests, against 2 s a call and about
    # 2.3x per doubling of the input (figures only).
    out = run("bounds_bench.py", rounds)
    figures += results(out)
    notes += [line for line in out.splitlines() if line.startswith(("slowest call", "steepest growth"))]

    out = run("agents_bench.py", ["--rounds", "3"] if args.quick else [])
    found = re.search(r"with from chains and cycles: best ([\d.]+) ms", out)
    figures.append({"name": "agents: 2000, from chains of 128 and cycles", "ours": float(found[1]) / 1e3,
                    "peer": None, "peer_time": None})
    for label, pattern in (("agents: 2000 children of one 2000-server selection", r"2000 children of one selection"),
                           ("agents: skills pattern over a tree 2000 deep", r"skills pattern over a tree")):
        found = re.search(pattern + r".*?best ([\d.]+) ms", out)
        if found:
            figures.append({"name": label, "ours": float(found[1]) / 1e3, "peer": None, "peer_time": None})

    out = run("threads_bench.py", ["--rounds", "1"] if args.quick else [])
    figures += results(out)
    notes += [line for line in out.splitlines() if line.startswith("cores")]

    if args.smoke:
        # The scripts without a figure in the table run all the same.
        for script in SMOKE:
            if script not in run.ran:
                run(script, [])
        scripts = {path.name for path in BENCH.glob("*.py")} - HELPERS
        missing = scripts - run.ran
        if missing:
            raise SystemExit(f"no smoke run of {', '.join(sorted(missing))}: give each its row in SMOKE")
        print(f"smoke run: {len(run.ran)} benchmarks ran at their smallest sizes; the times below say nothing")
    print(f"{'benchmark':58} {'ours ms':>10}  {'peer':32} {'peer ms':>10} {'ratio':>7}")
    for f in figures:
        peer_ms = f"{f['peer_time'] * 1e3:10.1f}" if f.get("peer_time") else f"{'':>10}"
        ratio = f"{f['peer_time'] / f['ours']:6.2f}x" if f.get("peer_time") else f"{'-':>7}"
        print(f"{f['name']:58} {f['ours'] * 1e3:10.1f}  {f['peer'] or '(figure only)':32} {peer_ms} {ratio}")
    print("ratio: the peer's time over ours (above 1: ours faster); thread rows: 8-thread over 1-thread throughput")
    for note in notes:
        print(note)


if __name__ == "__main__":
    main()
