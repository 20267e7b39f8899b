"""Runs every benchmark of the project and prints one table: each figure of
ours, the peer measured in the same run and the ratio (the peer's time over
ours: above 1, ours is faster; for thread scaling, the throughput of the
threads over that of one thread).

    python3 bench/run_all.py [--pythonpath DIR] [--quick]

Without --pythonpath the module is built in Release form in build/bench
first. --quick runs every benchmark with fewer rounds. Benchmarks are run by
hand, never in CI.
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


def build_module() -> str:
    build = ROOT / "build" / "bench"
    subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DRECIPE_BUILD_TESTS=OFF", "-DRECIPE_BUILD_MODULE=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(build), "-j", "4"], check=True, stdout=subprocess.DEVNULL)
    return str(build / "python")


def run(script: str, args: list[str], pythonpath: str) -> str:
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([pythonpath, str(BENCH), str(ROOT / "tests" / "python")]))
    start = time.perf_counter()
    done = subprocess.run([sys.executable, str(BENCH / script), *args], env=env, capture_output=True, text=True)
    took = time.perf_counter() - start
    sys.stderr.write(f"{script}: {took:.0f} s\n")
    if done.returncode != 0:
        sys.stderr.write(done.stdout + done.stderr)
        raise SystemExit(f"{script} failed")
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
    args = parser.parse_args()
    pythonpath = args.pythonpath or build_module()
    rounds = ["--rounds", "2"] if args.quick else []
    figures: list[dict] = []
    notes: list[str] = []

    out = run("json_bench.py", rounds, pythonpath)
    rows = table_rows(out)
    ours = rows["ours read+write"]
    for peer in ("json loads+dumps", "orjson loads+dumps"):
        figures.append({"name": "JSON snapshot read+write (~20 MB)", "ours": ours, "peer": peer,
                        "peer_time": rows[peer]})

    out = run("yaml_bench.py", ["--rounds", "2"] if args.quick else [], pythonpath)
    rows = table_rows(out)
    ours = rows["ours JsonValue"]
    figures.append({"name": "YAML document to value (~10 MB)", "ours": ours, "peer": "PyYAML CSafeLoader",
                    "peer_time": rows["PyYAML CSafeLoader"]})
    if "rapidyaml parse_in_arena" in rows:
        figures.append({"name": "YAML document to value (~10 MB)", "ours": ours, "peer": "rapidyaml parse_in_arena",
                        "peer_time": rows["rapidyaml parse_in_arena"]})
    else:
        notes.append("rapidyaml: the ryml module is not installed (pip install rapidyaml), no figure")

    figures += results(run("recipe_bench.py", rounds, pythonpath))
    # package_bench.py repeats the large Recipe of recipe_bench.py; only its
    # other figures are new.
    known = {f["name"] for f in figures}
    figures += [f for f in results(run("package_bench.py", rounds, pythonpath)) if f["name"] not in known]
    figures += results(run("judges_bench.py", rounds, pythonpath))
    figures += results(run("render_bench.py", rounds, pythonpath))
    figures += results(run("text_bench.py", rounds, pythonpath))
    figures += results(run("gate_budget_bench.py", ["--rounds", "1"] if args.quick else [], pythonpath))
    # The hostile inputs of the bounded tests, against 2 s a call and about
    # 2.3x per doubling of the input (figures only).
    out = run("bounds_bench.py", rounds, pythonpath)
    figures += results(out)
    notes += [line for line in out.splitlines() if line.startswith(("slowest call", "steepest growth"))]

    out = run("agents_bench.py", ["--rounds", "3"] if args.quick else [], pythonpath)
    found = re.search(r"with from chains and cycles: best ([\d.]+) ms", out)
    figures.append({"name": "agents: 2000, from chains of 128 and cycles", "ours": float(found[1]) / 1e3,
                    "peer": None, "peer_time": None})
    for label, pattern in (("agents: 2000 children of one 2000-server selection", r"2000 children of one selection"),
                           ("agents: skills pattern over a tree 2000 deep", r"skills pattern over a tree")):
        found = re.search(pattern + r".*?best ([\d.]+) ms", out)
        if found:
            figures.append({"name": label, "ours": float(found[1]) / 1e3, "peer": None, "peer_time": None})

    out = run("threads_bench.py", ["--rounds", "1"] if args.quick else [], pythonpath)
    figures += results(out)
    notes += [line for line in out.splitlines() if line.startswith("cores")]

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
