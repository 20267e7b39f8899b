"""Inputs that once crashed, hung or exhausted memory, found by fuzzing.

Each call runs in a child process with bounded time and memory (bounded.py).
Every row must end the way the module promises: a result, or the ValueError
of the operation.
"""

from __future__ import annotations

import pytest

from bounded import run_bounded, run_scaled
from conftest import snapshot_json
from hostile_inputs import falling_members

# A text cut off inside a flow collection made the YAML scanner queue
# end-of-stream tokens without end, until memory ran out.
UNCLOSED_FLOW = ["[J", "[", "{a", ":\n  - ["]


@pytest.mark.parametrize("text", UNCLOSED_FLOW)
def test_unclosed_flow_collection_is_a_plain_failure(text):
    assert run_bounded("parse_template_manifest_json", text).kind == "ValueError"
    snapshot = snapshot_json({"package.json": '{"name": "x", "vrin": {"agents": ["agents"]}}', "agents/a.yaml": text})
    assert run_bounded("check_recipe_files_json", snapshot).kind == "returned"


def test_a_json_object_of_many_keys_in_falling_order():
    # Each key sorts before every key above it; the last one repeats the
    # lowest key, whose last value stands. The reference has a 64th of the
    # keys.
    outcome = run_scaled(
        "check_recipe_files_json", lambda count: snapshot_json({"package.json": falling_members(count)}), 300_000
    )
    assert outcome.kind == "returned", outcome
