"""Calls from eight threads at once, each on inputs of its own, return
exactly what the same calls return one after another: the operations that
run without the interpreter lock share nothing, and the ones that hold it
are not disturbed by those running beside them."""

from __future__ import annotations

import sys
import threading

from orvane_recipe_check import _native
from recipe_samples import calls

THREADS = 8
ROUNDS = 6


def outcome(name, args):
    try:
        return ("returned", getattr(_native, name)(*args))
    except ValueError as error:
        return ("raised", type(error), str(error))


def run_in_threads(work):
    """Runs work(k) on THREADS threads that start together; returns each
    thread's result, and fails on the first exception of any kind."""
    barrier = threading.Barrier(THREADS)
    results: list = [None] * THREADS
    errors: list[BaseException] = []

    def body(k):
        try:
            barrier.wait()
            results[k] = work(k)
        except BaseException as error:  # noqa: BLE001 - the fault exception too
            errors.append(error)

    threads = [threading.Thread(target=body, args=(k,)) for k in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert errors == []
    return results


def test_every_function_from_eight_threads_matches_the_sequential_results():
    # Thread k makes every call on inputs numbered k, in a different order
    # per round, so unlike calls overlap as well as like ones.
    inputs = [calls(k, size=8) for k in range(THREADS)]
    expected = [[outcome(name, args) for name, args in thread_calls] for thread_calls in inputs]
    # The inputs differ between threads, so a result that crossed threads
    # would show.
    assert len({str(e) for e in expected}) == THREADS

    old_interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-5)
    try:
        def work(k):
            seen = []
            for r in range(ROUNDS):
                order = list(range(len(inputs[k])))
                order = order[r % len(order):] + order[: r % len(order)]
                got = [None] * len(order)
                for j in order:
                    got[j] = outcome(*inputs[k][j])
                seen.append(got)
            return seen

        results = run_in_threads(work)
    finally:
        sys.setswitchinterval(old_interval)
    for k in range(THREADS):
        assert results[k] == [expected[k]] * ROUNDS, f"thread {k}"


def test_the_same_large_check_from_eight_threads():
    # One input shared by every thread: the records of each call are its own
    # even when the argument text is one and the same object.
    name, args = calls(0, size=40)[0]
    expected = outcome(name, args)
    results = run_in_threads(lambda k: [outcome(name, args) for _ in range(4)])
    assert results == [[expected] * 4] * THREADS
