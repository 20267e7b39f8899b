"""Thread scaling of the three functions that run without the interpreter
lock: the same number of calls made by one thread and spread over 8
threads; the ratio is the throughput of 8 threads over that of one. It can
only approach the number of cores that the process may use (printed), and
reading the arguments and writing the results still hold the lock.

Usage: PYTHONPATH=<build>/python python bench/threads_bench.py [--threads T] [--calls N] [--rounds R]
"""

from __future__ import annotations

import argparse
import os
import threading
import time

from bench_common import result
from orvane_recipe_check import _native
from recipe_samples import judge_sources, recipe_snapshot, template_snapshot, variables_json


def workloads():
    return {
        "check_recipe_files_json": (_native.check_recipe_files_json, (recipe_snapshot(1, agents=200),)),
        "parse_judge_definitions_json": (_native.parse_judge_definitions_json, (judge_sources(1, count=200),)),
        "render_template_json": (_native.render_template_json, (template_snapshot(1, files=200, size=20_000),
                                                               variables_json(1))),
    }


def throughput(function, args, threads, calls):
    """Calls per second with `calls` calls spread evenly over `threads`."""
    per_thread = calls // threads
    barrier = threading.Barrier(threads + 1)

    def body():
        barrier.wait()
        for _ in range(per_thread):
            function(*args)

    pool = [threading.Thread(target=body) for _ in range(threads)]
    for t in pool:
        t.start()
    barrier.wait()
    start = time.perf_counter()
    for t in pool:
        t.join()
    return per_thread * threads / (time.perf_counter() - start)


def same_results(function, args, threads):
    """Whether calls made at once on `threads` threads all return what one
    call does."""
    expected = function(*args)
    results = [None] * threads

    def body(k):
        results[k] = function(*args)

    pool = [threading.Thread(target=body, args=(k,)) for k in range(threads)]
    for t in pool:
        t.start()
    for t in pool:
        t.join()
    return results == [expected] * threads


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--calls", type=int, default=160)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    cores = len(os.sched_getaffinity(0))
    print(f"cores available: {cores} (os.cpu_count() {os.cpu_count()})")
    for name, (function, fargs) in workloads().items():
        assert same_results(function, fargs, args.threads), name
        one = max(throughput(function, fargs, 1, args.calls) for _ in range(args.rounds))
        many = max(throughput(function, fargs, args.threads, args.calls) for _ in range(args.rounds))
        print(f"  {name}: 1 thread {one:.0f} calls/s, {args.threads} threads {many:.0f} calls/s, "
              f"scaling {many / one:.2f}x")
        result(f"threads: {name}", 1 / many, f"1 thread", 1 / one,
               note=f"{args.threads} threads vs 1, {cores} cores")


if __name__ == "__main__":
    main()
