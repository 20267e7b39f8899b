"""A check report stays bounded whatever the Recipe: past 100 000 findings or
64 MiB of their JSON text the findings are only counted, and the report ends
with one finding that says how many were left out. Small Recipes whose
findings repeat a long text run in a child process with bounded time and
memory, after the same Recipe with a 64th of the findings: past the bound, a
finding costs little more than counting it."""

from __future__ import annotations

import json
import re

import pytest

from bounded import run_scaled
from hostile_inputs import (
    AGENT_RECORD,
    JUDGE_RECORD,
    duplicate_judges,
    mcp_children,
    missing_skills,
    missing_subagents,
    unknown_keys,
    walks_to_a_long_from,
    with_package,
)

TEXT_LIMIT = 64 << 20
NOTICE = re.compile(
    r"Recipe check left out (\d+) further findings? once the report reached its limit of 100000 diagnostics "
    r"or 67108864 bytes of diagnostic text"
)


def capped_report(make, count: int, directories=()):
    """The findings kept before the bound and the number left out, from a
    check of the files make(count) in a child process; the report must be
    invalid and end with the notice."""
    outcome = run_scaled("check_recipe_files_json", lambda count: with_package(make(count), directories), count)
    assert outcome.kind == "returned", str(outcome)
    assert len(outcome.text) < TEXT_LIMIT + (1 << 20)
    report = json.loads(outcome.text)
    assert report["valid"] is False
    *kept, notice = report["diagnostics"]
    assert (notice["code"], notice["path"], notice["help"]) == (
        "recipe.diagnostics_truncated",
        "recipe",
        "fix the reported problems and check again",
    )
    assert "span" not in notice
    left_out = NOTICE.fullmatch(notice["message"])
    assert left_out, notice["message"]
    return kept, int(left_out.group(1))


def test_duplicate_judge_names_that_quote_a_long_path():
    # Every later file of one name quotes the first file's 1 MB path.
    kept, left_out = capped_report(duplicate_judges, 10_000)
    first = next(iter(duplicate_judges(0)))
    duplicates = [d for d in kept if d["code"] == "judge.name_duplicate"]
    # The findings before the bound are the first ones, in path order; the
    # count of the rest is exact.
    assert [d["path"] for d in duplicates] == [f"judges/b{i:05}.yaml" for i in range(len(duplicates))]
    assert {d["message"] for d in duplicates} == {f"Judge name 'same' is already declared in {first}"}
    assert 0 < len(duplicates) and len(duplicates) + left_out == 10_000


def test_children_repeating_a_large_mcp_selection():
    # 3001 agents with the same 300 undeclared servers: 900 300 findings.
    kept, left_out = capped_report(mcp_children, 3000, ["agents"])
    servers = sorted(f"s{i:03}" + "a" * 1000 for i in range(300))
    names = sorted([f"c{i}" for i in range(3000)] + ["p"])
    expected = (
        (f"agents/c{int(name[1:]):04}.yaml" if name != "p" else "agents/p.yaml",
         f"Recipe agent '{name}' references undeclared MCP server '{server}'")
        for name in names
        for server in servers
    )
    assert [(d["path"], d["message"]) for d in kept] == [next(expected) for _ in kept]
    assert len(kept) + left_out == 3001 * 300


@pytest.mark.parametrize(
    ("make", "code", "count"),
    [
        # One agent named by a 1 MB text with 10 000 missing skills.
        (missing_skills, "agent.skill_missing", 10_000),
        # 10 000 agents whose walks all reach one from that names a missing
        # 1 MB name, and that agent's own.
        (walks_to_a_long_from, "agent.from_missing", 10_001),
        # An agent file with a 1 MB path and 10 000 unknown keys, each finding at that path.
        (lambda count: unknown_keys("agents/", AGENT_RECORD, count), "agent.key_unknown", 10_000),
        # The same for a judge file.
        (lambda count: unknown_keys("judges/", JUDGE_RECORD, count), "judge.unknown_field", 10_000),
    ],
    ids=["skills-of-a-long-name", "walks-to-a-long-from", "long-agent-path", "long-judge-path"],
)
def test_findings_that_repeat_a_long_text(make, code, count):
    kept, left_out = capped_report(make, 10_000, ["agents"])
    repeated = [d for d in kept if d["code"] == code]
    assert repeated and repeated[-1] == kept[-1]
    assert len(repeated) + left_out == count


def test_many_small_findings_stop_at_the_count_bound():
    # 120 000 missing subagents of one agent, each a short finding.
    kept, left_out = capped_report(missing_subagents, 120_000)
    subagents = [d for d in kept if d["code"] == "agent.subagent_missing"]
    assert len(kept) == 100_000
    assert subagents[-1]["message"] == f"Recipe agent 'a' references missing subagent 'x{len(subagents) - 1}'"
    assert len(subagents) + left_out == 120_000
