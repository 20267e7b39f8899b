"""Hostile YAML through every public function that reads YAML: an agent file
in a Recipe check, a judge source, template.yaml and the Runtime manifest.
Each call runs in a bounded child process and must end with its result or
ValueError well within the bounds."""

from __future__ import annotations

import json

import pytest

from bounded import run_bounded
from conftest import snapshot_json, sources_json

PACKAGE = '{"name": "demo", "vrin": {}}'


def readers(text: str):
    """Each call that reads `text`, with its arguments."""
    return {
        "check_recipe_files_json": (snapshot_json({"package.json": PACKAGE, "agents/a.yaml": text}),),
        "parse_judge_definitions_json": (sources_json({"judges/a.yaml": text}),),
        "parse_template_manifest_json": (text,),
        "ensure_identity_json": (snapshot_json({".orvane/x.yaml": text}), "x"),
    }


def failure_text(name: str, outcome) -> str:
    """The YAML failure as the call reports it: the message of the check's
    one diagnostic, or the ValueError's text."""
    if name == "check_recipe_files_json":
        assert outcome.kind == "returned", outcome
        (diagnostic,) = json.loads(outcome.text)["diagnostics"]
        return diagnostic["message"]
    assert outcome.kind == "ValueError", outcome
    return outcome.text


def alias_levels(scalar: str, levels: int = 4, width: int = 10) -> str:
    """`scalar` anchored once, then `levels` mappings of `width` aliases of
    the level below: width**levels copies of it."""
    lines = [f"a0: &a0 {scalar}"]
    for k in range(1, levels + 1):
        lines.append(f"a{k}: &a{k} [" + ", ".join([f"*a{k - 1}"] * width) + "]")
    return "\n".join(lines) + "\n"


@pytest.mark.parametrize("name", list(readers("")))
def test_aliases_of_a_large_scalar_meet_the_scalar_byte_budget(name):
    # 1 MB of text that would expand to 10 GB of scalar copies.
    text = alias_levels("x" * (1 << 20))
    outcome = run_bounded(name, *readers(text)[name])
    message = failure_text(name, outcome)
    # The sixth alias of a2 passes 64 MiB: 1 MB + 10 MB for a1 + 6 x 10 MB.
    assert "error: line 3 column 35: budget breached: scalar_byte_limit of 67108864 exceeded (" in message


@pytest.mark.parametrize("name", ["check_recipe_files_json", "parse_template_manifest_json"])
def test_one_line_scalar_past_the_budget_gets_a_short_excerpt(name):
    text = "v: " + "a" * (65 << 20) + "\n"
    outcome = run_bounded(name, *readers(text)[name])
    message = failure_text(name, outcome)
    assert "error: line 1 column 4: budget breached: scalar_byte_limit of 67108864 exceeded (68157441 scalar bytes)" in (
        message
    )
    # The source line is cut to 64 characters after the column.
    assert "1 | v: " + "a" * 65 + "\u2026\n" in message
    assert len(message) < 1000


def test_many_tag_directives():
    count = 100_000
    directives = "".join(f"%TAG !t{i}! tag:example.com,2000:{i}/\n" for i in range(count))
    text = directives + f"--- !t{count - 1}!m\nname: !t0!s demo\n"
    calls = readers(text)
    outcome = run_bounded("parse_template_manifest_json", *calls["parse_template_manifest_json"])
    assert outcome.kind == "returned", outcome
    assert json.loads(outcome.text)["name"] == "demo"
    outcome = run_bounded("ensure_identity_json", *calls["ensure_identity_json"])
    assert outcome.kind == "returned", outcome
    assert json.loads(outcome.text)["files"] == [{"path": ".orvane/x.yaml", "content": "name: x\n"}]
    # A handle given twice is still refused, however many came before it.
    twice = directives + "%TAG !t0! tag:other/\n--- a\n"
    outcome = run_bounded("parse_template_manifest_json", twice)
    assert outcome.kind == "ValueError", outcome
    assert "the TAG directive must only be given at most once per handle in the same document" in outcome.text


@pytest.mark.parametrize("name", ["check_recipe_files_json", "parse_template_manifest_json"])
@pytest.mark.parametrize(
    "text",
    [
        # A megabyte %TAG prefix copied into each of a thousand tags.
        "%TAG !a! tag:" + "p" * (1 << 20) + "\n--- [" + ", ".join(["!a!x 1"] * 1000) + "]\n",
        # A megabyte tag on a scalar behind four levels of ten aliases.
        alias_levels("!<tag:" + "p" * (1 << 20) + "> x"),
    ],
    ids=["tag prefix", "aliased tag"],
)
def test_copied_tags_meet_the_tag_byte_budget(name, text):
    outcome = run_bounded(name, *readers(text)[name])
    assert "budget breached: tag_byte_limit of 67108864 exceeded (" in failure_text(name, outcome)


@pytest.mark.parametrize("name", list(readers("")))
@pytest.mark.parametrize("repeat", [False, True], ids=["distinct keys", "last key repeated"])
def test_a_mapping_of_many_keys_in_falling_order(name, repeat):
    # Each key sorts before every key above it, the worst order for keeping
    # members sorted one insertion at a time.
    keys = [f"k{k:06d}" for k in range(100_000, 0, -1)] + (["k000001"] if repeat else [])
    text = "".join(f"{key}: {len(key)}\n" for key in keys)
    outcome = run_bounded(name, *readers(text)[name])
    assert outcome.kind in ("returned", "ValueError"), outcome
    if repeat and name != "check_recipe_files_json":
        assert "line 100001 column 1" in outcome.text, outcome
