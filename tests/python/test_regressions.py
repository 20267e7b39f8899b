"""Inputs that once crashed, hung or exhausted memory, found by fuzzing.

Each call runs in a child process with a bounded address space and time, so
that an input which makes the module loop or allocate without end fails the
test instead of taking the machine down. Every row must end the way the
module promises: a result, or the ValueError of the operation.
"""

from __future__ import annotations

import json
import os
import subprocess
import sys
import textwrap

import pytest

from conftest import snapshot_json

ADDRESS_SPACE = 2 << 30
TIME_LIMIT = 60

CHILD = textwrap.dedent(
    """
    import json, os, resource, sys
    # Under AddressSanitizer the shadow memory alone exceeds any such bound;
    # its own hard_rss_limit_mb (set below) takes the place of this one.
    if "asan" not in os.environ.get("LD_PRELOAD", ""):
        resource.setrlimit(resource.RLIMIT_AS, ({limit}, {limit}))
    from orvane_recipe_check import _native
    name, args = json.loads(sys.stdin.read())
    try:
        getattr(_native, name)(*args)
        print("returned")
    except ValueError:
        print("ValueError")
    except BaseException as error:
        print(type(error).__name__, error)
    """
)


def outcome_in_child(name: str, *args: str) -> str:
    """How a call ends in a fresh process: "returned", "ValueError", another
    exception's name and text, or the child's death."""
    try:
        done = subprocess.run(
            [sys.executable, "-c", CHILD.format(limit=ADDRESS_SPACE)],
            input=json.dumps([name, list(args)]),
            capture_output=True,
            text=True,
            timeout=TIME_LIMIT,
            env={**os.environ, "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":hard_rss_limit_mb=3000"},
        )
    except subprocess.TimeoutExpired:
        return "timed out"
    if done.returncode != 0:
        return f"died with status {done.returncode}: {done.stderr[-500:]}"
    return done.stdout.strip()


# A text cut off inside a flow collection made the YAML scanner queue
# end-of-stream tokens without end, until memory ran out.
UNCLOSED_FLOW = ["[J", "[", "{a", ":\n  - ["]


@pytest.mark.parametrize("text", UNCLOSED_FLOW)
def test_unclosed_flow_collection_is_a_plain_failure(text):
    assert outcome_in_child("parse_template_manifest_json", text) == "ValueError"
    snapshot = snapshot_json({"package.json": '{"name": "x", "vrin": {"agents": ["agents"]}}', "agents/a.yaml": text})
    assert outcome_in_child("check_recipe_files_json", snapshot) == "returned"
