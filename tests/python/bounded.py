"""Calls in a child process with bounded CPU time, memory and time on the
clock.

An input that makes the module loop or allocate without end must fail the
test that feeds it, not take the machine down; so hostile inputs are run in a
fresh interpreter with a bounded address space, a bounded CPU time and an
alarm on the clock.

A call must also fail its test when it becomes many times slower than it
should be, and that on any machine under any load; seconds alone cannot
tell, since a slow machine takes more of them for the same work. So a test
gives a reference: the same call on a small version of its input. The child
times the reference first, repeated until it has spent enough CPU time to be
measured, then the call itself, and the call is "too slow" when it took more
than GROWTH_ALLOWANCE times the reference's time scaled up in proportion to
the input (or by the factor the test gives), plus a small FLOOR. The speed of
the machine and its load fall on both alike and cancel out; work that grows
faster than the input (a search of the rest of the input for each item, a
compilation repeated for each copy of a pattern) does not.

Behind that stand the hard stops: RLIMIT_CPU ends a call that never returns,
an alarm ends one that waits without spending CPU time, and the address-space
bound turns an allocation without end into a MemoryError. Speed figures
themselves are bench/bounds_bench.py's.
"""

from __future__ import annotations

import json
import os
import signal
import subprocess
import sys
import textwrap
from dataclasses import dataclass

# CPU seconds that the calls of one child may take together: a hard stop for
# a call that never returns, five times the slowest call of the suite (a
# check of a tree two million directories deep, near 2 s).
CPU_LIMIT = 10.0
MEMORY_LIMIT = 1 << 30

# A call may take this many times its reference scaled up to its input. A
# correct build stays within three times, also with every CPU busy (a large
# input fits the caches less, a report's findings grow faster than its
# input); a fault that searches the rest of the input for each item, at a
# strength that costs seconds, goes far past it.
GROWTH_ALLOWANCE = 8
# Below this many CPU seconds nothing counts as too slow: the reference of a
# call of a few milliseconds measures mostly noise.
FLOOR = 0.25
# The CPU time a reference is repeated for.
REFERENCE_SECONDS = 0.1

# The clock's backstop for a child whose call waits without spending CPU
# time: a multiple of the CPU time at which RLIMIT_CPU, counted in whole
# seconds, stops it (up to two seconds past the limit), which a call that
# spends its CPU time reaches first even when it gets a third of a CPU.
WALL_FACTOR = 3
# Start-up and the reading and writing of large texts, outside the alarm.
START_ALLOWANCE = 60.0

# Under AddressSanitizer the shadow memory alone exceeds any address-space
# bound and a call takes five to ten times the CPU time: the sanitizer's own
# RSS limit takes the place of the address-space one and the CPU limit, the
# floor and the backstop are stretched. The reference slows down alike, and
# its repeats measure as well for being fewer.
UNDER_ASAN = "asan" in os.environ.get("LD_PRELOAD", "")
ASAN_SLOWDOWN = 10

NATIVE = "orvane_recipe_check._native"

# The child reads its request, imports the module and only then bounds its
# address space (to what it holds plus the request's memory) and its CPU
# time; start-up and the reading of the arguments do not count. SIGXCPU past
# RLIMIT_CPU and SIGALRM past the alarm end it. The CPU limit and the alarm
# are lifted once the calls are back, so writing a large result out cannot
# trip them.
CHILD = textwrap.dedent(
    """
    import ctypes, importlib, json, math, resource, signal, sys, time
    request = json.loads(sys.stdin.read())
    module = importlib.import_module(request["module"])
    if request["memory"]:
        with open("/proc/self/status") as status:
            used = next(int(line.split()[1]) for line in status if line.startswith("VmSize:")) << 10
        resource.setrlimit(resource.RLIMIT_AS, (used + request["memory"], resource.RLIM_INFINITY))

    # Each call starts with the freed memory of the one before handed back,
    # so that a reference repeated in place pays for its pages as the large
    # call does for fresh ones.
    trim = getattr(ctypes.CDLL(None), "malloc_trim", lambda pad: 0)

    def call(function, args):
        trim(0)
        try:
            result = function(*args)
            return "returned", result if isinstance(result, str) else json.dumps(result)
        except BaseException as error:
            return type(error).__name__, str(error)

    signal.setitimer(signal.ITIMER_REAL, request["wall"])
    begun = time.process_time()
    resource.setrlimit(resource.RLIMIT_CPU, (math.ceil(begun + request["cpu"]) + 1, resource.RLIM_INFINITY))
    outcomes = []
    for name, args, least in request["calls"]:
        function = getattr(module, name)
        # A reference's first call warms up what a process does once; it
        # counts alone only when it has spent enough time for the rest.
        times = []
        while True:
            start = time.process_time()
            kind, text = call(function, args)
            times.append(time.process_time() - start)
            if sum(times[1:]) >= least or times[0] >= least:
                break
        seconds = sum(times[1:]) / (len(times) - 1) if len(times) > 1 else times[0]
        outcomes.append([kind, seconds, None if least else text])
    used = time.process_time() - begun
    resource.setrlimit(resource.RLIMIT_CPU, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
    signal.setitimer(signal.ITIMER_REAL, 0)
    sys.stdout.write(json.dumps([used, outcomes]))
    """
)


@dataclass
class Outcome:
    """How a call ended: "returned", "ValueError", another exception's name,
    "too slow", "out of CPU time", "stalled" or "died ..."; the call's own CPU
    time in seconds (the limit when it was stopped, None when the child ended
    otherwise); and its result (a str, or the JSON text of another value) or
    the exception's text."""

    kind: str
    seconds: float | None
    text: str

    def __str__(self) -> str:
        spent = "" if self.seconds is None else f" after {self.seconds:.2f} s of CPU time"
        return f"{self.kind}{spent}: {self.text[:300]}"


@dataclass
class Call:
    """One call of the child: `function` of the module with `args`. A
    reference (least_seconds above 0) is called again until it has spent
    least_seconds of CPU time, after its first call unless that took as
    much; its outcome holds the CPU time of one call and no text."""

    function: str
    args: tuple = ()
    least_seconds: float = 0.0


def stretch() -> int:
    return ASAN_SLOWDOWN if UNDER_ASAN else 1


def run_calls(
    calls: list[Call],
    *,
    module: str = NATIVE,
    cpu_seconds: float = CPU_LIMIT,
    memory: int = MEMORY_LIMIT,
    env: dict[str, str] | None = None,
) -> list[Outcome]:
    """Makes the calls one after another in a fresh interpreter, which may
    use `memory` bytes of address space beyond what it holds once it has read
    them and whose calls may spend `cpu_seconds` of CPU time together. When
    the child is stopped, every call's outcome says so."""
    limit = cpu_seconds * stretch()
    env = dict(os.environ if env is None else env)
    if UNDER_ASAN:
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + f":hard_rss_limit_mb={max(3000, memory >> 19)}"
        memory = 0
    wall = WALL_FACTOR * (limit + 2)
    request = {
        "module": module,
        "memory": memory,
        "cpu": limit,
        "wall": wall,
        "calls": [[c.function, list(c.args), c.least_seconds] for c in calls],
    }
    try:
        done = subprocess.run(
            [sys.executable, "-c", CHILD],
            input=json.dumps(request),
            capture_output=True,
            text=True,
            timeout=wall + START_ALLOWANCE * stretch(),
            env=env,
        )
    except subprocess.TimeoutExpired as stopped:
        ended = Outcome("stalled", None, f"no result after {stopped.timeout:.0f} s on the clock")
        return [ended] * len(calls)
    if done.returncode == -signal.SIGXCPU:
        ended = Outcome("out of CPU time", limit, done.stderr[-800:])
    elif done.returncode == -signal.SIGALRM:
        ended = Outcome("stalled", None, f"no result after {wall:.0f} s on the clock")
    elif done.returncode != 0:
        ended = Outcome(f"died with status {done.returncode}", None, done.stderr[-800:])
    else:
        used, outcomes = json.loads(done.stdout)
        if used <= limit:
            return [Outcome(kind, seconds, text) for kind, seconds, text in outcomes]
        ended = Outcome("out of CPU time", used, outcomes[-1][2] or "")
    return [ended] * len(calls)


def input_size(args: tuple[str, ...]) -> int:
    return sum(len(arg) for arg in args)


def run_bounded(
    name: str,
    *args: str,
    reference: tuple[str, ...] | None = None,
    factor: float | None = None,
    cpu_seconds: float = CPU_LIMIT,
    memory: int = MEMORY_LIMIT,
) -> Outcome:
    """Runs `_native.<name>(*args)` in a fresh interpreter (run_calls). With
    a `reference`, the arguments of the same call on a small input, the call
    is "too slow" past GROWTH_ALLOWANCE times the reference's CPU time scaled
    by `factor` (by default the ratio of the two inputs' lengths) plus
    FLOOR."""
    if reference is None:
        (outcome,) = run_calls([Call(name, args)], cpu_seconds=cpu_seconds, memory=memory)
        return outcome
    small, outcome = run_calls(
        [Call(name, reference, REFERENCE_SECONDS), Call(name, args)], cpu_seconds=cpu_seconds, memory=memory
    )
    if small is outcome or outcome.seconds is None:  # the child was stopped
        return outcome
    if factor is None:
        factor = input_size(args) / input_size(reference)
    allowed = GROWTH_ALLOWANCE * factor * small.seconds + FLOOR * stretch()
    if outcome.seconds <= allowed:
        return outcome
    return Outcome(
        "too slow",
        outcome.seconds,
        f"more than {allowed:.2f} s, {GROWTH_ALLOWANCE} times the reference's {small.seconds * 1e3:.2f} ms "
        f"(it {small.kind}) scaled by {factor:.3g}, plus {FLOOR * stretch():g} s; the call {outcome.kind}: "
        + outcome.text,
    )


# A scaled call's reference is its input at a 64th of the size: small enough
# that work growing with the square of the input shows (the reference does a
# 4096th of it, so the call fails once that work costs (GROWTH_ALLOWANCE - 1)
# / (1 - GROWTH_ALLOWANCE / SHRINK) = 8 times the rest of the call), large
# enough that the reference still does the same kind of work.
SHRINK = 64


def run_scaled(name: str, make, size: int, *, factor: float | None = None, **bounds) -> Outcome:
    """run_bounded on the arguments make(size) (one str or a tuple), with
    make(size // SHRINK) as the reference."""

    def arguments(size: int) -> tuple[str, ...]:
        made = make(size)
        return (made,) if isinstance(made, str) else tuple(made)

    return run_bounded(name, *arguments(size), reference=arguments(size // SHRINK), factor=factor, **bounds)
