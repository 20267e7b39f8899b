"""Calls of the module in a child process with bounded CPU time and memory.

An input that makes the module loop or allocate without end must fail the
test that feeds it, not take the machine down; so hostile inputs are run in a
fresh interpreter with a bounded address space and a bounded CPU time.

The bound is the call's own CPU time, not the time on the clock: a slow or
busy machine stretches the second many times over, the first hardly at all,
and a test's outcome must not depend on the machine it runs on. The limit
is many times what any call of the suite needs (bench/bounds_bench.py prints
those times and how they grow with the input), yet far below what a call
that loops, or does quadratic work at the suite's sizes, would take.
"""

from __future__ import annotations

import json
import os
import signal
import subprocess
import sys
import textwrap
from dataclasses import dataclass

# CPU seconds a call may take: ten times what the slowest calls of the suite
# need here, checks of the deepest trees aside (near 2 s; their tests allow
# them three times this). The faults these inputs were written for (a search
# of the rest of the input for each of 100 000 items, a compilation of each
# of 200 identical patterns) took 30 s to 100 s, and quadratic work at the
# suite's sizes takes longer still.
CPU_LIMIT = 10.0
MEMORY_LIMIT = 1 << 30
# Only for a child that stops making progress without spending CPU time (a
# wait that never ends): no load stretches a call this far.
WALL_BACKSTOP = 600.0

# Under AddressSanitizer the shadow memory alone exceeds any address-space
# bound and a call takes five to ten times the CPU time: the sanitizer's own
# RSS limit takes the place of the address-space one and the CPU limit and
# the backstop are stretched.
UNDER_ASAN = "asan" in os.environ.get("LD_PRELOAD", "")
ASAN_SLOWDOWN = 10

# RLIMIT_CPU is the hard stop for a call that never returns: the kernel sends
# SIGXCPU, which ends the child, once its CPU time passes the limit. It is
# set after start-up and the reading of the arguments, which do not count,
# and lifted once the call is back, so writing a large result out cannot
# trip it.
CHILD = textwrap.dedent(
    """
    import json, math, resource, sys, time
    memory, cpu_limit = int(sys.argv[1]), float(sys.argv[2])
    if memory:
        resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
    from orvane_recipe_check import _native
    name, args = json.loads(sys.stdin.read())
    start = time.process_time()
    stop = math.ceil(start + cpu_limit) + 1
    resource.setrlimit(resource.RLIMIT_CPU, (stop, resource.RLIM_INFINITY))
    try:
        result = getattr(_native, name)(*args)
        outcome = "returned"
    except ValueError as error:
        result = str(error)
        outcome = "ValueError"
    except BaseException as error:
        result = str(error)
        outcome = type(error).__name__
    used = time.process_time() - start
    resource.setrlimit(resource.RLIMIT_CPU, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    sys.stdout.write(json.dumps([outcome, used, result]))
    """
)


@dataclass
class Outcome:
    """How a call ended: "returned", "ValueError", another exception's name,
    "out of CPU time", "stalled" or "died ..."; the call's own CPU time in
    seconds (the limit when it was stopped, None when the child ended
    otherwise); and its result or exception text."""

    kind: str
    seconds: float | None
    text: str

    def __str__(self) -> str:
        spent = "" if self.seconds is None else f" after {self.seconds:.2f} s of CPU time"
        return f"{self.kind}{spent}: {self.text[:300]}"


def run_bounded(name: str, *args: str, cpu_seconds: float = CPU_LIMIT, memory: int = MEMORY_LIMIT) -> Outcome:
    """Runs `_native.<name>(*args)` in a fresh interpreter that may use at most
    `memory` bytes of address space (beyond the interpreter's own start-up)
    and whose call may spend at most `cpu_seconds` of CPU time."""
    stretch = ASAN_SLOWDOWN if UNDER_ASAN else 1
    limit = cpu_seconds * stretch
    env = dict(os.environ)
    if UNDER_ASAN:
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + f":hard_rss_limit_mb={max(3000, memory >> 19)}"
        address_space = 0
    else:
        # The interpreter and the module take some address space of their own.
        address_space = memory + (256 << 20)
    try:
        done = subprocess.run(
            [sys.executable, "-c", CHILD, str(address_space), repr(limit)],
            input=json.dumps([name, list(args)]),
            capture_output=True,
            text=True,
            timeout=max(WALL_BACKSTOP, 10 * limit),
            env=env,
        )
    except subprocess.TimeoutExpired as stopped:
        return Outcome("stalled", None, f"no result after {stopped.timeout:.0f} s on the clock")
    if done.returncode == -signal.SIGXCPU:
        return Outcome("out of CPU time", limit, done.stderr[-800:])
    if done.returncode != 0:
        return Outcome(f"died with status {done.returncode}", None, done.stderr[-800:])
    kind, used, text = json.loads(done.stdout)
    if used > limit:
        return Outcome("out of CPU time", used, text)
    return Outcome(kind, used, text)
