"""Templates whose placeholders multiply their input: chains of defaults that
double with every variable and files that name a large value many times.
Each call runs in a child process with bounded time and memory and must end
with its result or a ValueError."""

from __future__ import annotations

import json

import pytest

from bounded import run_bounded
from hostile_inputs import MIB, defaults_of, doubling_chain, render

LIMIT = 16 << 20
OVER = f"placeholder output exceeds the limit of {LIMIT} bytes, in "


# Each would produce gigabytes to terabytes of text.
EXPANSIONS = {
    "defaults doubling 40 times": (
        "resolve_template_variables_json",
        doubling_chain(40),
        "{}",
        "'{{v23}}{{v23}}'",
    ),
    "json defaults doubling with their escapes": (
        "resolve_template_variables_json",
        doubling_chain(16, "|json"),
        "{}",
        "'{{v11|json}}{{v11|json}}'",
    ),
    "a 100 KB value named 100000 times": (
        "render_template_json",
        *render({"a.tmpl": "{{v}}" * 10**5}, {"v": "x" * 10**5}),
        "'" + "{{v}}" * 12 + "\u2026'",
    ),
    "control bytes escaped 2000 times": (
        "render_template_json",
        *render({"a.tmpl": "{{v|json}}" * 2000}, {"v": "\x01" * 10**5}),
        "'" + "{{v|json}}" * 6 + "\u2026'",
    ),
    "a large value in paths and directories": (
        "render_template_json",
        *render({f"{{{{v}}}}{i}": "" for i in range(10)}, {"v": "d" * MIB}, ["{{v}}"] * 10),
        "'{{v}}'",
    ),
}


@pytest.mark.parametrize("case", EXPANSIONS.values(), ids=EXPANSIONS.keys())
def test_expansion_stops_at_the_limit(case):
    name, first, second, snippet = case
    outcome = run_bounded(name, first, second)
    assert outcome.kind == "ValueError", str(outcome)
    assert outcome.text == OVER + snippet


# At the limit exactly, and one byte past it; the budget is the whole call's.
@pytest.mark.parametrize(
    "name, args, returns",
    [
        ("resolve_template_variables_json", defaults_of(16), True),
        ("resolve_template_variables_json", defaults_of(17), False),
        ("render_template_json", render({"a.tmpl": "{{v}}" * 16}, {"v": "a" * MIB}), True),
        ("render_template_json", render({"a.tmpl": "{{v}}" * 16, "{{w}}": ""}, {"v": "a" * MIB, "w": "b"}), False),
    ],
    ids=["resolve at the limit", "resolve past it", "render at the limit", "render past it"],
)
def test_just_below_and_above_the_limit(name, args, returns):
    outcome = run_bounded(name, *args)
    if returns:
        assert outcome.kind == "returned", str(outcome)
        assert len(outcome.text) > LIMIT
    else:
        assert outcome.kind == "ValueError", str(outcome)
        assert outcome.text.startswith(OVER)


def test_the_largest_escaped_render_stays_within_memory():
    # Sixteen MiB of control bytes: the result JSON holds six bytes for each.
    outcome = run_bounded("render_template_json", *render({"a.tmpl": "{{v}}" * 16}, {"v": "\x01" * MIB}))
    assert outcome.kind == "returned", str(outcome)
    assert json.loads(outcome.text)["files"][0]["content"] == "\x01" * LIMIT
