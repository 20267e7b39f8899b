"""The recipe check as a whole: the order of its steps, the snapshot tree it
builds, agent file discovery and the resource counts of the report."""

from __future__ import annotations

import json
import os
import subprocess
import sys

import pytest

from conftest import snapshot_json
from orvane_recipe_check import _native


def check(files=(), directories=()):
    return json.loads(_native.check_recipe_files_json(snapshot_json(files, directories)))


def codes(report):
    return [d["code"] for d in report["diagnostics"]]


def package(vrin=None, **fields):
    manifest = {"name": "demo", **fields}
    if vrin is not None:
        manifest["vrin"] = vrin
    return json.dumps(manifest)


# An agents directory without YAML files resolves but yields no agent file, so
# these reports hold only the findings of the package steps.
AGENTS_DIR = ["agents"]


def test_empty_snapshot_reports_missing_manifest():
    assert check() == {
        "valid": False,
        "diagnostics": [
            {
                "code": "package.manifest_missing",
                "path": "package.json",
                "message": "Recipe is missing package.json",
                "help": "add package.json with a vrin object",
            }
        ],
    }


def test_clean_recipe_is_valid_and_counts_every_kind():
    report = check({"package.json": package({})}, AGENTS_DIR)
    assert report == {
        "valid": True,
        "diagnostics": [],
        "resources": {"agents": 0, "extensions": 0, "prompts": 0, "skills": 0},
    }


def test_unusable_manifest_skips_every_package_step():
    files = {
        "package.json": "[]",
        "package-lock.json": None,
        "yarn.lock": "",
        ".vrin/mcp.local.json": None,
        ".vrin/mcp.local.example.json": "{",
        "agents/a.yaml": "not: [valid",
    }
    report = check(files)
    assert codes(report) == ["package.manifest_invalid"]
    assert "resources" not in report


def test_paths_normalize_to_one_key_and_the_later_content_wins():
    files = [
        ("package.json", package({"agents": ["agents/a.yaml"], "prompts": ["p.md"]})),
        (" ./p.md", None),
        ("p.md", None),
        ("./", "ignored"),
        ("/", "ignored"),
    ]
    report = check(files, AGENTS_DIR)
    assert report["diagnostics"][0]["message"] == "package.json#vrin.agents pattern 'agents/a.yaml' matched no files"
    assert report["resources"]["prompts"] == 1


def test_backslash_and_dot_slash_paths_are_one_file():
    # The second spelling replaces the first; the manifest seen is the second.
    files = [(" ./package.json", "[]"), ("package.json", package({}))]
    assert codes(check(files, AGENTS_DIR)) == []
    files = [("package.json", package({})), (".\\package.json", "[]")]
    assert codes(check(files, AGENTS_DIR)) == ["package.manifest_invalid"]


def test_declared_directories_and_ancestors_exist():
    manifest = package({"agents": ["x/y", "x", "f/g"], "skills": ["f/g/h.md"]})
    report = check({"package.json": manifest, "f/g/h.md": ""}, ["x/y/"])
    assert codes(report) == []
    assert report["resources"]["skills"] == 1


def test_resolved_agent_entries_that_are_not_yaml_yield_no_agent_files():
    files = {
        "package.json": package({"agents": ["agents/x.json", "agents", "other"]}),
        "agents/x.json": "{}",
        "agents/readme.md": "",
        "agents/.yaml": "",
        "agents/sub/c.yaml": "",
        "other/notes.txt": "",
    }
    report = check(files)
    assert codes(report) == []
    assert report["resources"]["agents"] == 0


def test_vrin_that_is_not_an_object_counts_only_agents():
    report = check({"package.json": package([])}, AGENTS_DIR)
    assert codes(report) == ["package.vrin_missing"]
    assert report["resources"] == {"agents": 0}


def test_equal_findings_stay_separate_in_push_order():
    manifest = package({"prompts": ["missing", "missing"]})
    report = check({"package.json": manifest}, AGENTS_DIR)
    assert codes(report) == ["vrin.prompts_duplicate", "package.prompts_unmatched", "package.prompts_unmatched"]
    assert report["diagnostics"][1] == report["diagnostics"][2]


def test_findings_follow_the_step_order():
    files = {
        "package.json": package(
            {"mcp": 1, "agents": 2},
            packageManager="yarn@1",
            dependencies={"x": "1"},
        ),
        "yarn.lock": "",
        ".vrin/mcp.local.json": None,
        ".vrin/mcp.local.example.json": None,
    }
    assert codes(check(files)) == [
        "package.lockfile_missing",
        "package.package_manager_not_pnpm",
        "package.lockfile_not_pnpm",
        "vrin.agents_invalid",
        "package.agents_missing",
        "vrin.mcp_invalid",
        "package.local_config_present",
        "mcp.local_example_unreadable",
    ]


@pytest.mark.parametrize(
    "content, span",
    [
        ("{\n  \"name\": }", {"line": 2, "column": 11}),
        ("{} x", {"line": 1, "column": 4}),
    ],
)
def test_malformed_manifest_span_is_the_readers_position(content, span):
    [diagnostic] = check({"package.json": content})["diagnostics"]
    assert diagnostic["code"] == "package.manifest_malformed"
    assert diagnostic["span"] == span
    assert diagnostic["message"].endswith(f" at line {span['line']} column {span['column']}")


# A path n segments deep has n ancestor directories; holding each as a copy
# of its prefix took memory in the square of the depth (about 400 MB for
# this one), so the check runs in a child process whose peak is measured.
DEEP_PATH_CHILD = """
import json, resource, sys
from orvane_recipe_check import _native
path = "a/" * 20000 + "agents/x.yaml"
snapshot = {"files": [{"path": "package.json", "content": json.dumps({"name": "x", "vrin": {"skills": ["a/**"]}})},
                      {"path": path, "content": ""}], "directories": ["a/" * 20000 + "d"]}
report = json.loads(_native.check_recipe_files_json(json.dumps(snapshot)))
assert report["resources"]["agents"] == 0
print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
"""


@pytest.mark.skipif("asan" in os.environ.get("LD_PRELOAD", ""), reason="sanitizer shadow memory inflates the peak")
def test_a_very_deep_path_costs_memory_in_its_length_not_its_square():
    child = subprocess.run([sys.executable, "-c", DEEP_PATH_CHILD], capture_output=True, text=True, check=True)
    peak_kib = int(child.stdout.split()[-1])
    assert peak_kib < 150 * 1024
