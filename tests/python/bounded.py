"""Calls of the module in a child process with bounded time and memory.

An input that makes the module loop or allocate without end must fail the
test that feeds it, not take the machine down; so hostile inputs are run in a
fresh interpreter with a bounded address space and a deadline.
"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import textwrap
import time
from dataclasses import dataclass

# What any call may take on a few MB of input.
TIME_LIMIT = 2.0
MEMORY_LIMIT = 1 << 30

# Under AddressSanitizer the shadow memory alone exceeds any address-space
# bound and everything runs several times slower: its own RSS limit takes the
# place of the address-space one and the deadline is stretched.
UNDER_ASAN = "asan" in os.environ.get("LD_PRELOAD", "")
ASAN_SLOWDOWN = 15

CHILD = textwrap.dedent(
    """
    import json, os, resource, sys, time
    limit = int(sys.argv[1])
    if limit:
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    from orvane_recipe_check import _native
    name, args = json.loads(sys.stdin.read())
    start = time.perf_counter()
    try:
        result = getattr(_native, name)(*args)
        outcome = "returned"
    except ValueError as error:
        result = str(error)
        outcome = "ValueError"
    except BaseException as error:
        result = str(error)
        outcome = type(error).__name__
    elapsed = time.perf_counter() - start
    sys.stdout.write(json.dumps([outcome, elapsed, result]))
    """
)


@dataclass
class Outcome:
    """How a call ended: "returned", "ValueError", another exception's name,
    "timed out" or "died ..."; the call's own time in seconds; and its result
    or exception text."""

    kind: str
    seconds: float
    text: str

    def __str__(self) -> str:
        return f"{self.kind} after {self.seconds:.2f} s: {self.text[:300]}"


def run_bounded(name: str, *args: str, seconds: float = TIME_LIMIT, memory: int = MEMORY_LIMIT) -> Outcome:
    """Runs `_native.<name>(*args)` in a fresh interpreter that may use at most
    `memory` bytes of address space (beyond the interpreter's own start-up)
    and whose call must end within `seconds`."""
    deadline = seconds * (ASAN_SLOWDOWN if UNDER_ASAN else 1)
    env = dict(os.environ)
    if UNDER_ASAN:
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + f":hard_rss_limit_mb={max(3000, memory >> 19)}"
        limit = 0
    else:
        # The interpreter and the module take some address space of their own.
        limit = memory + (256 << 20)
    started = time.perf_counter()
    try:
        done = subprocess.run(
            [sys.executable, "-c", CHILD, str(limit)],
            input=json.dumps([name, list(args)]),
            capture_output=True,
            text=True,
            # Start-up and the transfer of the arguments count outside the call.
            timeout=deadline + 30,
            env=env,
        )
    except subprocess.TimeoutExpired:
        return Outcome("timed out", time.perf_counter() - started, "")
    if done.returncode != 0:
        return Outcome(f"died with status {done.returncode}", time.perf_counter() - started, done.stderr[-800:])
    kind, elapsed, text = json.loads(done.stdout)
    if elapsed > deadline:
        return Outcome("timed out", elapsed, text)
    return Outcome(kind, elapsed, text)
