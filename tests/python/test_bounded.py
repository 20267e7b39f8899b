"""The bounded child's hard stops: a call that waits without spending CPU
time is ended by the alarm on the clock, and one that spends CPU time without
end by its CPU limit, here a tenth of a second instead of the suite's."""

from __future__ import annotations

import pytest

from bounded import WALL_FACTOR, Call, Outcome, run_calls, stretch

LIMIT = 0.1 * stretch()
# The alarm's own word, not that of the parent's last resort.
ALARM = f"no result after {WALL_FACTOR * (LIMIT + 2):.0f} s on the clock"


@pytest.mark.parametrize(
    ("module", "call", "ended"),
    [
        ("time", Call("sleep", (3600,)), Outcome("stalled", None, ALARM)),
        ("math", Call("factorial", (10**9,)), Outcome("out of CPU time", LIMIT, "")),
    ],
    ids=["waits", "computes"],
)
def test_a_call_without_end_is_stopped(module, call, ended):
    assert run_calls([call], module=module, cpu_seconds=0.1) == [ended]
