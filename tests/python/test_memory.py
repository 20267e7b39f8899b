"""100 000 calls of each function, on inputs that succeed and inputs that
fail, leave the resident memory of the process where it was after a
warm-up: no record, result or exception object outlives its call.

The inputs are kept small so that the whole file runs in about half a
minute; it is the number of calls that shows a leak. Under a sanitizer
build the resident memory says nothing (quarantine, shadow memory), so
the file is skipped there; the leak checker covers that build instead.
"""

from __future__ import annotations

import gc
import os

import pytest

from orvane_recipe_check import _native
from recipe_samples import (
    judge_sources,
    manifest_yaml,
    recipe_snapshot,
    rendered_snapshot,
    supplied_json,
    template_snapshot,
    variables_json,
)

pytestmark = pytest.mark.skipif(
    "asan" in os.environ.get("LD_PRELOAD", ""), reason="resident memory means nothing under AddressSanitizer"
)

CALLS = 100_000
WARM_UP = 5_000
# A leak of 40 bytes a call would be 4 MB here.
SLACK = 3 << 20
PAGE = os.sysconf("SC_PAGE_SIZE")

MANIFEST = manifest_yaml(1)
TEMPLATE = template_snapshot(1, files=2, size=64)
RENDERED = rendered_snapshot(1)

# Each function with inputs that return and inputs that raise.
INPUTS = {
    "check_recipe_files_json": [
        (recipe_snapshot(1, agents=1),),
        (recipe_snapshot(2, agents=1, broken=True),),
        ('{"files": [{"path": "a", "content": 1}]}',),
    ],
    "parse_template_manifest_json": [(MANIFEST,), ("variables: 3\n",), ("[a",)],
    "resolve_template_variables_json": [(MANIFEST, supplied_json(1)), (MANIFEST, '{"replicas": "x"}'), (MANIFEST, "[")],
    "render_template_json": [(TEMPLATE, variables_json(1)), (TEMPLATE, "{}"), (TEMPLATE, '{"x": 1.5}')],
    "ensure_identity_json": [(RENDERED, "recipe-1", "Recipe 1"), (RENDERED, "recipe-1"), (RENDERED, "Bad Slug")],
    "parse_judge_definitions_json": [(judge_sources(1, count=1),), (judge_sources(1, count=0, broken=True),), ("{",)],
    "judge_definition_schema_json": [()],
}


def resident_bytes() -> int:
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * PAGE


def run(function, inputs, count):
    for n in range(count):
        try:
            function(*inputs[n % len(inputs)])
        except ValueError:
            pass


@pytest.mark.parametrize("name", list(INPUTS))
def test_resident_memory_stays_flat(name):
    function = getattr(_native, name)
    inputs = INPUTS[name]
    run(function, inputs, WARM_UP)
    gc.collect()
    before = resident_bytes()
    run(function, inputs, CALLS)
    gc.collect()
    grown = resident_bytes() - before
    assert grown < SLACK, f"{name}: resident memory grew by {grown} bytes over {CALLS} calls"
