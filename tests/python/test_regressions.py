"""Inputs that once crashed, hung or exhausted memory, found by fuzzing.

Each call runs in a child process with bounded time and memory (bounded.py).
Every row must end the way the module promises: a result, or the ValueError
of the operation.
"""

from __future__ import annotations

import pytest

from bounded import run_bounded
from conftest import snapshot_json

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
    # lowest key, whose last value stands.
    members = ", ".join(f'"k{k:06d}": {k}' for k in range(300_000, 0, -1))
    package = '{"name": "x", "vrin": {}, "config": {' + members + ', "k000001": "last"}}'
    outcome = run_bounded("check_recipe_files_json", snapshot_json({"package.json": package}))
    assert outcome.kind == "returned", outcome
