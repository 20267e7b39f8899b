"""Hostile YAML through every public function that reads YAML: an agent file
in a Recipe check, a judge source, template.yaml and the Runtime manifest.
Each call runs in a bounded child process after the same call on a 64th of
its input, and must end with its result or ValueError well within the
bounds."""

from __future__ import annotations

import json

import pytest

from bounded import SHRINK, run_scaled
from hostile_inputs import (
    MIB,
    alias_levels,
    aliased_tag,
    falling_keys,
    long_tag_prefix,
    one_line_scalar,
    tag_directives,
    tagged_document,
    yaml_readers,
)


def read(name: str, make, size: int, factor: float | None = None):
    """The call `name` on the text make(size), after its reference."""
    return run_scaled(name, lambda size: yaml_readers(make(size))[name], size, factor=factor)


def failure_text(name: str, outcome) -> str:
    """The YAML failure as the call reports it: the message of the check's
    one diagnostic, or the ValueError's text."""
    if name == "check_recipe_files_json":
        assert outcome.kind == "returned", outcome
        (diagnostic,) = json.loads(outcome.text)["diagnostics"]
        return diagnostic["message"]
    assert outcome.kind == "ValueError", outcome
    return outcome.text


@pytest.mark.parametrize("name", list(yaml_readers("")))
def test_aliases_of_a_large_scalar_meet_the_scalar_byte_budget(name):
    # 1 MB of text that would expand to 10 GB of scalar copies.
    message = failure_text(name, read(name, lambda size: alias_levels("x" * size), MIB))
    # The sixth alias of a2 passes 64 MiB: 1 MB + 10 MB for a1 + 6 x 10 MB.
    assert "error: line 3 column 35: budget breached: scalar_byte_limit of 67108864 exceeded (" in message


@pytest.mark.parametrize("name", ["check_recipe_files_json", "parse_template_manifest_json"])
def test_one_line_scalar_past_the_budget_gets_a_short_excerpt(name):
    # Past the budget the excerpt is sought in the line, which costs some
    # three times its reading: the reference, short of it, reads alone.
    message = failure_text(name, read(name, one_line_scalar, 65 * MIB, factor=4 * SHRINK))
    assert "error: line 1 column 4: budget breached: scalar_byte_limit of 67108864 exceeded (68157441 scalar bytes)" in (
        message
    )
    # The source line is cut to 64 characters after the column.
    assert "1 | v: " + "a" * 65 + "\u2026\n" in message
    assert len(message) < 1000


def test_many_tag_directives():
    count = 100_000
    outcome = read("parse_template_manifest_json", tagged_document, count)
    assert outcome.kind == "returned", outcome
    assert json.loads(outcome.text)["name"] == "demo"
    outcome = read("ensure_identity_json", tagged_document, count)
    assert outcome.kind == "returned", outcome
    assert json.loads(outcome.text)["files"] == [{"path": ".orvane/x.yaml", "content": "name: x\n"}]
    # A handle given twice is still refused, however many came before it.
    def twice(size):
        return tag_directives(size) + "%TAG !t0! tag:other/\n--- a\n"

    outcome = read("parse_template_manifest_json", twice, count)
    assert outcome.kind == "ValueError", outcome
    assert "the TAG directive must only be given at most once per handle in the same document" in outcome.text


@pytest.mark.parametrize("name", ["check_recipe_files_json", "parse_template_manifest_json"])
@pytest.mark.parametrize(
    "make",
    [
        # A megabyte %TAG prefix copied into each of a thousand tags.
        long_tag_prefix,
        # A megabyte tag on a scalar behind four levels of ten aliases.
        aliased_tag,
    ],
    ids=["tag prefix", "aliased tag"],
)
def test_copied_tags_meet_the_tag_byte_budget(name, make):
    outcome = read(name, make, MIB)
    assert "budget breached: tag_byte_limit of 67108864 exceeded (" in failure_text(name, outcome)


@pytest.mark.parametrize("name", list(yaml_readers("")))
@pytest.mark.parametrize("repeat", [False, True], ids=["distinct keys", "last key repeated"])
def test_a_mapping_of_many_keys_in_falling_order(name, repeat):
    # Each key sorts before every key above it, the worst order for keeping
    # members sorted one insertion at a time.
    outcome = read(name, lambda count: falling_keys(count, repeat), 100_000)
    assert outcome.kind in ("returned", "ValueError"), outcome
    if repeat and name != "check_recipe_files_json":
        assert "line 100001 column 1" in outcome.text, outcome
