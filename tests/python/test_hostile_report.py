"""A check report stays bounded whatever the Recipe: past 100 000 findings or
64 MiB of their JSON text the findings are only counted, and the report ends
with one finding that says how many were left out. Small Recipes whose
findings repeat a long text run in a child process with bounded time and
memory."""

from __future__ import annotations

import json
import re

import pytest

from bounded import run_bounded
from conftest import snapshot_json

PACKAGE = json.dumps({"name": "demo", "vrin": {}})
MODEL = {"ai": {"model": "openrouter/x"}}
TEXT_LIMIT = 64 << 20
NOTICE = re.compile(
    r"Recipe check left out (\d+) further findings? once the report reached its limit of 100000 diagnostics "
    r"or 67108864 bytes of diagnostic text"
)


def capped_report(*args):
    """The findings kept before the bound and the number left out, from a
    check in a child process; the report must be invalid and end with the
    notice."""
    outcome = run_bounded("check_recipe_files_json", *args)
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
    judge = "name: same\ninstructions: grade\nllm:\n  model: m\n"
    first = "judges/a" + "x" * 1_000_000 + ".yaml"
    files = {"package.json": PACKAGE, first: judge}
    files.update({f"judges/b{i:05}.yaml": judge for i in range(10_000)})
    kept, left_out = capped_report(snapshot_json(files))
    duplicates = [d for d in kept if d["code"] == "judge.name_duplicate"]
    # The findings before the bound are the first ones, in path order; the
    # count of the rest is exact.
    assert [d["path"] for d in duplicates] == [f"judges/b{i:05}.yaml" for i in range(len(duplicates))]
    assert {d["message"] for d in duplicates} == {f"Judge name 'same' is already declared in {first}"}
    assert 0 < len(duplicates) and len(duplicates) + left_out == 10_000


def test_children_repeating_a_large_mcp_selection():
    # 3001 agents with the same 300 undeclared servers: 900 300 findings.
    servers = sorted(f"s{i:03}" + "a" * 1000 for i in range(300))
    files = {
        "package.json": PACKAGE,
        "agents/p.yaml": json.dumps({"name": "p", **MODEL, "mcp": {"servers": {s: {} for s in servers}}}),
    }
    files.update({f"agents/c{i:04}.yaml": json.dumps({"name": f"c{i}", "from": "p"}) for i in range(3000)})
    kept, left_out = capped_report(snapshot_json(files, ["agents"]))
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
    ("files", "code", "count"),
    [
        # One agent named by a 1 MB text with 10 000 missing skills.
        (
            {"agents/a.yaml": json.dumps({"name": "a" * 1_000_000, **MODEL, "skills": [f"s{i}" for i in range(10_000)]})},
            "agent.skill_missing",
            10_000,
        ),
        # 10 001 agents whose walks all reach one from that names a missing 1 MB name.
        (
            {
                "agents/t.yaml": json.dumps({"name": "t", **MODEL, "from": "g" * 1_000_000}),
                **{f"agents/c{i}.yaml": json.dumps({"name": f"c{i}", "from": "t"}) for i in range(10_000)},
            },
            "agent.from_missing",
            10_001,
        ),
        # An agent file with a 1 MB path and 10 000 unknown keys, each finding at that path.
        (
            {"agents/" + "a" * 1_000_000 + ".yaml": json.dumps({"name": "a", **MODEL, **{f"k{i}": 0 for i in range(10_000)}})},
            "agent.key_unknown",
            10_000,
        ),
        # The same for a judge file.
        (
            {
                "judges/" + "a" * 1_000_000 + ".yaml": json.dumps(
                    {"name": "a", "instructions": "x", "llm": {"model": "m"}, **{f"k{i}": 0 for i in range(10_000)}}
                )
            },
            "judge.unknown_field",
            10_000,
        ),
    ],
    ids=["skills-of-a-long-name", "walks-to-a-long-from", "long-agent-path", "long-judge-path"],
)
def test_findings_that_repeat_a_long_text(files, code, count):
    kept, left_out = capped_report(snapshot_json({"package.json": PACKAGE, **files}, ["agents"]))
    repeated = [d for d in kept if d["code"] == code]
    assert repeated and repeated[-1] == kept[-1]
    assert len(repeated) + left_out == count


def test_many_small_findings_stop_at_the_count_bound():
    # 120 000 missing subagents of one agent, each a short finding.
    agent = {"name": "a", **MODEL, "subagents": [f"x{i}" for i in range(120_000)]}
    kept, left_out = capped_report(snapshot_json({"package.json": PACKAGE, "agents/a.yaml": json.dumps(agent)}))
    subagents = [d for d in kept if d["code"] == "agent.subagent_missing"]
    assert len(kept) == 100_000
    assert subagents[-1]["message"] == f"Recipe agent 'a' references missing subagent 'x{len(subagents) - 1}'"
    assert len(subagents) + left_out == 120_000
