"""Side by side in one run: baseline builds of the module, the current one
and rapidyaml, on the inputs the speed work is judged by.

  (a) a dense judge of about 2 MB whose `on` holds a large value: the strict
      parse_judge_definitions_json of each module, rapidyaml's parse alone
      and rapidyaml's parse plus its JSON output;
  (b) the 2000-agent Recipe check of agents_bench.py (from chains and
      cycles), check_recipe_files_json;
  (c) a 20 MB snapshot argument with non-ASCII text: the time of a call that
      converts it and fails at its first byte (so the conversion is nearly
      all it does), the time of a full check of it, and the bytes the call
      leaves attached to the caller's str (sys.getsizeof after the call
      minus before);
  (d) with --shapes, instead of (a) to (c): Recipe checks of the snapshot
      shapes of snapshot_shapes.py (flat, shuffled, wide, deep, chains,
      declared directories, skills, mixed) at 10^4, 10^5 and 10^6 entries, as CPU
      time. Each figure comes from a bounded child process of its own
      (tests/python/bounded.py), held to --cap seconds of CPU time and
      --memory GiB of address space: a build that is quadratic in a shape
      (an older one on deep paths) is shown as capped there, and its larger
      sizes of that shape are not tried. The builds take turns on each shape
      and size --repeat times and keep their best.

Each module runs in a subprocess of its own (its PYTHONPATH differs); every
figure is the best of the rounds. Without --current the module is built in
Release form in build/bench first (as run_all.py does). --baseline may be
given more than once; the columns follow the order given, the current build
last, and each speedup is of the current build over that baseline. --smoke
makes (a) to (c) a hundredth of their size, for scripts/test.

Usage: python bench/speed_compare.py --baseline DIR [--baseline DIR ...] [--current DIR] [--rounds R] [--smoke]
                                     [--shapes [--only S,S,...] [--sizes N,N,...] [--shape-rounds R] [--repeat K]
                                               [--cap S] [--memory GIB]]
"""

from __future__ import annotations

import argparse
import importlib.util
import json
import os
import pathlib
import subprocess
import sys
import time

from bench_common import best_and_median
from bounded import Call, run_calls

BENCH = pathlib.Path(__file__).resolve().parent
ROOT = BENCH.parent


def dense_judge(target_bytes=2_000_000):
    """A judge whose `on` is a long list of small matchers: short keys, short
    plain and quoted scalars and numbers (about 200 000 nodes, under the
    node limit), no gate literals (so no
    pattern is compiled and the figure is the reading alone)."""
    lines = ["name: dense", "description: A judge with a large gate", "on:"]
    size, k = 0, 0
    while size < target_bytes:
        entry = [
            "  - event: message",
            "    match:",
            f"      text.field-{k}: plain words of text {k}",
            f"      count: {k}",
            f"      note: 'quoted text {k % 97}'",
        ]
        lines += entry
        size += sum(len(x) + 1 for x in entry)
        k += 1
    lines += ["llm:", "  model: openrouter/judge", "instructions: Grade it."]
    return "\n".join(lines) + "\n"


def non_ascii_snapshot(target_bytes=20_000_000):
    """A snapshot of agent files whose prose is mostly not ASCII."""
    prose = "Caf\u00e9 na\u00efve r\u00e9sum\u00e9, \u65e5\u672c\u8a9e \u30c6\u30ad\u30b9\u30c8, \u00fcber stra\u00dfe.\n"
    body = prose * 40
    files, size, k = [{"path": "package.json", "content": json.dumps({"name": "big", "vrin": {}})}], 0, 0
    while size < target_bytes:
        content = f"name: agent-{k}\nai:\n  model: openrouter/m\nsystem_instructions:\n  content: |\n"
        content += "".join("    " + line + "\n" for line in body.splitlines())
        files.append({"path": f"agents/a{k:05d}.yaml", "content": content})
        size += len(content.encode())
        k += 1
    return json.dumps({"files": files, "directories": ["agents"]}, ensure_ascii=False)


def best_of(fn, rounds):
    return best_and_median(fn, rounds)[0]


def best_fresh(make, fn, rounds):
    """Best time of fn(arg) with a new argument each round: an argument's
    cached UTF-8 form must not make later rounds free."""
    best = float("inf")
    for _ in range(rounds):
        arg = make()
        start = time.perf_counter()
        fn(arg)
        best = min(best, time.perf_counter() - start)
        del arg
    return best


def worker_module(rounds, share):
    """The figures of the module on the path, the inputs at `share` of their
    size."""
    from orvane_recipe_check import _native

    sys.path.insert(0, str(BENCH))
    import agents_bench

    figures = {}
    judge = dense_judge(int(2_000_000 * share))
    sources = json.dumps([{"path": "judges/dense.yaml", "content": judge}])
    json.loads(_native.parse_judge_definitions_json(sources))
    figures["judge"] = best_of(lambda: _native.parse_judge_definitions_json(sources), rounds)

    agents = agents_bench.make_snapshot(int(2000 * share))
    _native.check_recipe_files_json(agents)
    figures["agents"] = best_of(lambda: _native.check_recipe_files_json(agents), rounds)

    snapshot = non_ascii_snapshot(int(20_000_000 * share))
    fresh = lambda: (snapshot + " ")[:-1]  # a new str object, equal to the snapshot

    def rejected(arg):
        try:
            _native.check_recipe_files_json(arg)
        except ValueError:
            return
        raise AssertionError("the snapshot with a bad first byte was accepted")

    figures["convert"] = best_fresh(lambda: "!" + snapshot, rejected, max(3, rounds // 2))
    figures["snapshot_check"] = best_fresh(fresh, _native.check_recipe_files_json, max(3, rounds // 3))
    arg = fresh()
    before = sys.getsizeof(arg)
    _native.check_recipe_files_json(arg)
    figures["attached"] = sys.getsizeof(arg) - before
    figures["snapshot_mb"] = len(snapshot.encode()) / 1e6
    figures["judge_mb"] = len(judge.encode()) / 1e6
    figures["agents_mb"] = len(agents) / 1e6
    return figures


def worker_peer(rounds, share):
    import ryml

    data = dense_judge(int(2_000_000 * share)).encode()
    return {
        "parse": best_of(lambda: ryml.parse_in_arena(data), rounds),
        "parse_json": best_of(lambda: ryml.emit_json(ryml.parse_in_arena(data)), rounds),
    }


def run_worker(kind, pythonpath, args):
    env = dict(os.environ)
    if pythonpath:
        env["PYTHONPATH"] = os.pathsep.join([pythonpath, str(ROOT / "tests" / "python")])
    command = [sys.executable, __file__, "--worker", kind, "--rounds", str(args.rounds)]
    done = subprocess.run(command + ["--smoke"] * args.smoke, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stdout + done.stderr)
        raise SystemExit(f"the {kind} worker ({pythonpath}) failed")
    return json.loads(done.stdout.splitlines()[-1])


def resolve_module_dir(path):
    """Accepts the package folder's parent, a build folder or a source tree."""
    p = pathlib.Path(path).resolve()
    for candidate in (p, p / "python", p / "build" / "rel" / "python"):
        if (candidate / "orvane_recipe_check").is_dir():
            return str(candidate)
    raise SystemExit(f"no orvane_recipe_check package under {path}")


def run_shape(shape, size, pythonpath, args):
    """One figure of snapshot_shapes.py in a child held to the cap: its
    seconds, or why there is none."""
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([pythonpath, str(BENCH), str(ROOT / "tests" / "python")]))
    (outcome,) = run_calls([Call("measure", (shape, size, args.shape_rounds))], module="snapshot_shapes",
                           cpu_seconds=args.cap, memory=int(args.memory * (1 << 30)), env=env)
    if outcome.kind == "returned":
        return json.loads(outcome.text)
    if outcome.kind == "out of CPU time":
        return {"capped": f"over {args.cap:g} s"}
    return {"capped": outcome.kind}


def compare_shapes(builds, args):
    import snapshot_shapes

    sizes = [int(n) for n in args.sizes.split(",")]
    names = [name for name, _ in builds]
    print(f"snapshot shapes: CPU seconds, best of {args.shape_rounds} rounds in each of {args.repeat} turns; "
          f"capped at {args.cap:g} s and {args.memory:g} GiB\n")
    print(f"{'shape':10} {'entries':>9} " + " ".join(f"{n:>12}" for n in names) + " " +
          " ".join(f"{'vs ' + n:>12}" for n in names[:-1]))
    given_up = set()  # (build, shape) capped at a smaller size
    shapes = args.only.split(",") if args.only else list(snapshot_shapes.SHAPES)
    for shape in shapes:
        for size in sizes:
            # A spell of load on a shared machine falls on every build.
            figures = [None] * len(builds)
            for _ in range(args.repeat):
                for b, (name, path) in enumerate(builds):
                    if (name, shape) in given_up:
                        figures[b] = figures[b] or {"capped": "capped below"}
                        continue
                    figure = run_shape(shape, size, path, args)
                    if "capped" in figure:
                        given_up.add((name, shape))
                        figures[b] = figure
                    elif figures[b] is None or figure["seconds"] < figures[b]["seconds"]:
                        figures[b] = figure
            cells = [f"{f['seconds']:12.4f}" if "seconds" in f else f"{f['capped']:>12}" for f in figures]
            current = figures[-1].get("seconds")
            ratios = []
            for f in figures[:-1]:
                if current and "seconds" in f:
                    ratios.append(f"{f['seconds'] / current:11.2f}x")
                else:
                    ratios.append(f"{'-':>12}")
            print(f"{shape:10} {size:>9} " + " ".join(cells) + " " + " ".join(ratios))
            sys.stdout.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--baseline", action="append", required="--worker" not in sys.argv)
    parser.add_argument("--current")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--worker", choices=["module", "peer"])
    parser.add_argument("--shapes", action="store_true")
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--only", help="the shapes to run, comma-separated (default: all)")
    parser.add_argument("--shape-rounds", type=int, default=3)
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--cap", type=float, default=120.0)
    parser.add_argument("--memory", type=float, default=4.0)
    parser.add_argument("--smoke", action="store_true")
    args = parser.parse_args()
    if args.worker:
        share = 0.01 if args.smoke else 1.0
        worker = worker_module if args.worker == "module" else worker_peer
        print(json.dumps(worker(args.rounds, share)))
        return

    if args.current:
        current = resolve_module_dir(args.current)
    else:
        sys.path.insert(0, str(BENCH))
        import run_all
        current = run_all.build_module()
    baselines = [resolve_module_dir(b) for b in args.baseline]
    for i, b in enumerate(baselines):
        print(f"baseline {i + 1} {b}")
    print(f"current    {current}")
    if args.shapes:
        builds = [(f"base {i + 1}", b) for i, b in enumerate(baselines)] + [("current", current)]
        compare_shapes(builds, args)
        return

    before = [run_worker("module", b, args) for b in baselines]
    after = run_worker("module", current, args)
    peer = None
    if importlib.util.find_spec("ryml"):
        peer = run_worker("peer", None, args)
    else:
        print("rapidyaml: the ryml module is not installed (pip install rapidyaml), no peer figures")

    ms = lambda s: f"{s * 1e3:10.1f}"
    print(f"best of {args.rounds} rounds (conversion: fewer)\n")
    heads = [f"baseline {i + 1}" for i in range(len(before))]
    print(f"{'measure':62} " + " ".join(f"{h:>10}" for h in heads) + f" {'current':>10} " +
          " ".join(f"{'vs ' + str(i + 1):>8}" for i in range(len(before))))
    rows = [
        (f"dense judge, {after['judge_mb']:.1f} MB: strict parse, ms", "judge"),
        (f"2000-agent check, {after['agents_mb']:.1f} MB: ms", "agents"),
        (f"non-ASCII snapshot, {after['snapshot_mb']:.0f} MB: converted and refused, ms", "convert"),
        (f"non-ASCII snapshot, {after['snapshot_mb']:.0f} MB: full check, ms", "snapshot_check"),
    ]
    for label, key in rows:
        print(f"{label:62} " + " ".join(ms(b[key]) for b in before) + f" {ms(after[key])} " +
              " ".join(f"{b[key] / after[key]:7.2f}x" for b in before))
    print(f"{'non-ASCII snapshot: bytes left attached to the str, MB':62} " +
          " ".join(f"{b['attached'] / 1e6:10.1f}" for b in before) + f" {after['attached'] / 1e6:10.1f}")
    if peer:
        print(f"\n{'rapidyaml on the dense judge':62} {'ms':>10} {'current/peer':>13}")
        for label, key in (("parse_in_arena", "parse"), ("parse_in_arena + emit_json", "parse_json")):
            print(f"{label:62} {ms(peer[key])} {after['judge'] / peer[key]:12.2f}x")


if __name__ == "__main__":
    main()
