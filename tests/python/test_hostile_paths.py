"""Deep paths and hostile globs through the public functions: a path half a
million segments deep as a Recipe file, a declared directory, a template
file, a rendered placeholder and an identity input; agent files and skills
found at the bottom of that tree; thousands of patterns over thousands of
files; one pattern segment and one name of hundreds of thousands of bytes;
and one entry repeated 40 000 times over 20 000 files. Each call runs in a
bounded child process, most at their size and at two and four times it,
after the same call at a 64th of its size, and must end with its result well
within the bounds."""

from __future__ import annotations

import json
from collections import Counter

import pytest

from bounded import SHRINK, run_bounded, run_scaled
from conftest import snapshot_json
from hostile_inputs import (
    DEEP_AGENT,
    DEEP_SKILL,
    deep_check,
    deep_leaf,
    deep_path,
    deep_placeholders,
    deep_template,
    long_segment,
    many_patterns,
    recipe,
)

SCALES = [1, 2, 4]
DEPTH = 1 << 19


def returned(name: str, make, size: int, **scaling):
    """The result of the call on make(size), which must return within the
    bounds and, against its reference, in time that grows with the input."""
    outcome = run_scaled(name, make, size, **scaling)
    assert outcome.kind == "returned", outcome
    return json.loads(outcome.text)


# A deep path is the snapshot's only content besides package.json: the report
# is the one of a shallow tree.
@pytest.mark.parametrize("scale", SCALES)
@pytest.mark.parametrize("as_directory", [False, True], ids=["file", "declared directory"])
def test_deep_path_in_a_check(scale, as_directory):
    shallow = run_bounded("check_recipe_files_json", deep_check(1, as_directory))
    assert shallow.kind == "returned", shallow
    deep = returned("check_recipe_files_json", lambda depth: deep_check(depth, as_directory), scale * DEPTH)
    assert deep == json.loads(shallow.text)


# Patterns that match every directory of the deep tree, or one path of it,
# or none; the count is that of a tree `depth` directories deep.
@pytest.mark.parametrize("scale", SCALES)
@pytest.mark.parametrize(
    ("kind", "pattern", "count"),
    [
        ("prompts", "**", lambda depth: depth + 2),  # the directories, the file and package.json
        ("prompts", "**/a", lambda depth: depth),
        ("prompts", "*/**/?/**", lambda depth: depth),
        ("prompts", "a/**/f", lambda depth: 1),
        ("prompts", "**/b/**", lambda depth: 0),
        ("extensions", "a/**/*.ts", lambda depth: 0),
    ],
)
def test_globs_over_a_deep_tree(scale, kind, pattern, count):
    def make(depth):
        return recipe({deep_path(depth): "x"}, {kind: [pattern]})

    assert returned("check_recipe_files_json", make, scale * DEPTH)["resources"][kind] == count(scale * DEPTH)


# Agent files and skills found through every directory of the deep tree, or
# by a walk down it from its top: the report is valid only when the file at
# the bottom is found (an agent checked, a skill its agent references).
@pytest.mark.parametrize("scale", SCALES)
@pytest.mark.parametrize(
    ("vrin", "top", "leaf", "content", "counts"),
    [
        pytest.param({"agents": ["**"]}, "", "f.yaml", DEEP_AGENT, lambda depth: (1, 0), id="agents **"),
        pytest.param({"agents": ["a/**"]}, "", "f.yaml", DEEP_AGENT, lambda depth: (1, 0), id="agents a/**"),
        # The directories, the skill, agents, its file and package.json.
        pytest.param({"skills": ["**"]}, "", "SKILL.md", DEEP_SKILL, lambda depth: (1, depth + 4), id="skills **"),
        pytest.param({"skills": ["a"]}, "", "SKILL.md", DEEP_SKILL, lambda depth: (1, 1), id="skills a"),
        pytest.param({}, "skills/", "SKILL.md", DEEP_SKILL, lambda depth: (1, 1), id="skills directory"),
    ],
)
def test_agents_and_skills_over_a_deep_tree(scale, vrin, top, leaf, content, counts):
    def make(depth):
        return deep_leaf(depth, vrin, top, leaf, content)

    report = returned("check_recipe_files_json", make, scale * DEPTH)
    assert report["diagnostics"] == []
    resources = report["resources"]
    assert (resources["agents"], resources["skills"]) == counts(scale * DEPTH)


@pytest.mark.parametrize("scale", SCALES)
def test_deep_path_rendered(scale):
    result = returned("render_template_json", lambda depth: (deep_template(depth), "{}"), scale * DEPTH)
    assert result["files"] == [{"path": deep_path(scale * DEPTH), "content": "x"}]


@pytest.mark.parametrize("scale", SCALES)
def test_deep_path_in_an_identity_rewrite(scale):
    def make(depth):
        return snapshot_json({deep_path(depth): "x"}), "demo"

    assert returned("ensure_identity_json", make, scale * DEPTH) == json.loads(make(scale * DEPTH)[0])


# The file a/a/a is an ancestor of the deep path: the collision names it.
@pytest.mark.parametrize("name", ["render_template_json", "ensure_identity_json"])
def test_deep_path_below_a_file_collides(name):
    files = {deep_path(DEPTH): "x", "a/a/a": "y"}
    outcome = run_bounded(name, snapshot_json(files), "{}" if name == "render_template_json" else "demo")
    assert outcome.kind == "ValueError", outcome
    assert outcome.text == "file/directory collision at 'a/a/a'"


# 7 KB of template path that renders to a path 1 000 000 segments deep. The
# work grows with the rendered path, not the input.
@pytest.mark.parametrize("scale", SCALES)
def test_placeholders_that_render_a_deep_path(scale):
    result = returned("render_template_json", deep_placeholders, 1000 * scale, factor=SHRINK)
    assert result["files"] == [{"path": ("a/" * (1000 * scale) + "b") * 1000, "content": "x"}]


# 8 000 patterns, each naming the files that end in its number.
@pytest.mark.parametrize("scale", SCALES)
def test_many_patterns_over_many_files(scale):
    report = returned("check_recipe_files_json", many_patterns, 8000 * scale)
    assert report["resources"]["agents"] == 8000 * scale
    assert not [d for d in report["diagnostics"] if d["code"].startswith("package.")]


# One pattern segment of 128 000 bytes against a name of 512 000: with a '?'
# in the long piece, and with a '*' in the name, which a '*' of the pattern
# matches plainly when it faces one.
@pytest.mark.parametrize("scale", SCALES)
@pytest.mark.parametrize(
    ("head", "piece", "suffix", "matches"),
    [
        ("", "", "", False),
        ("", "", "b", True),
        ("", "?", "xb", True),
        ("", "?", "", False),
        ("x", "", "*", False),
        ("x", "", "b*", True),
    ],
)
def test_long_pattern_segment_against_a_long_name(scale, head, piece, suffix, matches):
    report = returned("check_recipe_files_json", lambda n: long_segment(n, head, piece, suffix), 512_000 * scale)
    assert report["resources"]["prompts"] == (1 if matches else 0)
    unmatched = [d for d in report["diagnostics"] if d["code"] == "package.prompts_unmatched"]
    assert len(unmatched) == (0 if matches else 1)



# One entry listed 40 000 times over 20 000 files (1 MB). Each repeat
# reports again what the entry reports: for extensions one finding per path,
# none being a module, which the report only counts once it is full. A walk
# of the tree for each repeat would take minutes.
REPEATS = 40_000
PATHS = 20_002  # the files, agents.md and package.json


def left_out(count: int) -> str:
    return (f"Recipe check left out {count} further findings once the report reached its limit of 100000 "
            "diagnostics or 67108864 bytes of diagnostic text")


@pytest.mark.parametrize(
    ("kind", "resolved", "non_loadable", "notices"),
    [
        ("prompts", PATHS, 0, []),
        # The duplicates come first; the report has room for 60 001 more.
        ("extensions", 0, 60_001, [left_out(REPEATS * PATHS - 60_001)]),
    ],
)
def test_an_entry_repeated_over_many_files(kind, resolved, non_loadable, notices):
    files = {f"f{i}.md": "" for i in range(PATHS - 2)}
    files["agents.md"] = ""

    def make(repeats: int) -> str:
        return recipe(files, {"agents": ["agents.md"], kind: ["**"] * repeats})

    report = returned("check_recipe_files_json", make, REPEATS)
    assert report["resources"][kind] == resolved
    diagnostics = report["diagnostics"]
    assert [d["message"] for d in diagnostics if d["code"] == "recipe.diagnostics_truncated"] == notices
    assert Counter(d["code"] for d in diagnostics if d["code"] != "recipe.diagnostics_truncated") == Counter(
        {f"vrin.{kind}_duplicate": REPEATS - 1, "package.extensions_non_loadable": non_loadable}
    )
