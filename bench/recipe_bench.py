"""The whole recipe check on a large Recipe, and on a Recipe whose judge file
holds 10 000 gate literals.

Large Recipe: 10 000 files (agents, skills, prompts, extensions, judges and
plain documents), 500 resource patterns with globs in the vrin section and
200 MCP servers in the package policy, the agents selecting some of them.
Judge literals: a Recipe whose one judge file has 10 000 gate matchers, each
with a regular-expression literal that the check compiles.
Both figures stand alone: nothing else checks a Recipe.

Usage: PYTHONPATH=<build>/python python bench/recipe_bench.py [--rounds R] [--literals N]
"""

from __future__ import annotations

import argparse
import json

from bench_common import best_and_median, result
from orvane_recipe_check import _native

AGENT = """\
name: agent-{k}
description: Agent {k} of group {g}
ai:
  model: openrouter/model-{m}
skills: [skill-{s}]
mcp:
  mode: tools
  servers:
    server-{a}: {{include: ['*']}}
    server-{b}: {{include: [read, search]}}
system_instructions:
  mode: append
  content: |
    You are agent {k}. Answer briefly.
"""


def large_recipe(files=10_000, patterns=500, servers=200):
    tree = {}
    agents, skills, prompts, extensions, judges = 2000, 2000, 3000, 500, 100
    for k in range(agents):
        g = k % 100
        tree[f"agents/group-{g:03d}/agent-{k}.yaml"] = AGENT.format(
            k=k, g=g, m=k % 7, s=k % skills, a=k % servers, b=(k + 100) % servers)
    for k in range(skills):
        tree[f"skills/skill-{k:04d}/SKILL.md"] = f"---\nname: skill-{k}\ndescription: Skill {k}\n---\nSteps for {k}.\n"
    for k in range(prompts):
        tree[f"prompts/topic-{k % 50:02d}/prompt-{k}.md"] = f"Prompt {k}: summarise the input.\n"
    for k in range(extensions):
        tree[f"extensions/ext-{k:03d}.js"] = f"export const id = {k};\n"
    for k in range(judges):
        tree[f"judges/judge-{k:03d}.yaml"] = (
            f"name: judge-{k}\non:\n  - event: message\n    match:\n      text: /^topic {k}\\b/i\n"
            f"llm:\n  model: openrouter/judge\ninstructions: Grade topic {k}.\n")
    k = 0
    while len(tree) < files - 1:
        tree[f"docs/section-{k % 40:02d}/page-{k}.md"] = f"# Page {k}\n"
        k += 1
    # 500 patterns: per-group agent globs, skill and prompt globs, extension
    # files, some recursive.
    vrin = {
        "agents": [f"agents/group-{g:03d}/*.yaml" for g in range(100)],
        "skills": [f"skills/skill-{k:03d}*/SKILL.md" for k in range(100)] + ["skills/**/SKILL.md"],
        "prompts": [f"prompts/topic-{t:02d}/*.md" for t in range(50)] + [f"prompts/**/prompt-{d}*.md" for d in range(1, 10)],
        "extensions": [f"extensions/ext-{k:03d}.js" for k in range(patterns - 260)],
        "mcp": {"servers": [{"id": f"server-{s}", "required": s % 10 == 0,
                             "tools": {"include": ["*"] if s % 2 else ["read", "search"], "exclude": ["write"]}}
                            for s in range(servers)]},
    }
    count = sum(len(vrin[k]) for k in ("agents", "skills", "prompts", "extensions"))
    assert count == patterns, count
    tree["package.json"] = json.dumps({"name": "large", "version": "1.0.0", "vrin": vrin}, indent=2) + "\n"
    return json.dumps({"files": [{"path": p, "content": c} for p, c in tree.items()]})


LARGE_RESOURCES = {"agents": 2000, "extensions": 240, "judges": 100, "prompts": 3000, "skills": 2000}


def judge_literals_recipe(literals):
    lines = ["name: many-gates", "on:"]
    for k in range(literals):
        lines += ["  - event: message", "    match:", f"      text: /^(greeting|topic)-{k}[a-z]*\\s+\\w+$/i"]
    lines += ["llm:", "  model: openrouter/judge", "instructions: Grade it."]
    tree = {
        "package.json": json.dumps({"name": "gates", "vrin": {}}) + "\n",
        "agents/a.yaml": "name: a\nai:\n  model: openrouter/m\n",
        "judges/many-gates.yaml": "\n".join(lines) + "\n",
    }
    return json.dumps({"files": [{"path": p, "content": c} for p, c in tree.items()]})


def time_check(label, snapshot, rounds, resources):
    """Times the check of the snapshot, whose report must count these
    resources."""
    report = json.loads(_native.check_recipe_files_json(snapshot))
    assert report["resources"] == resources, report["resources"]
    best, median = best_and_median(lambda: _native.check_recipe_files_json(snapshot), rounds)
    print(f"{label}: {len(snapshot) / 1e6:.1f} MB, resources {report.get('resources')}, "
          f"{len(report['diagnostics'])} diagnostics")
    print(f"  check: best {best * 1e3:.1f} ms, median {median * 1e3:.1f} ms")
    result(f"check: {label}", best)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--literals", type=int, default=10_000)
    args = parser.parse_args()
    time_check("10 000 files, 500 patterns, 200 MCP servers", large_recipe(), args.rounds, LARGE_RESOURCES)
    literals = f"{args.literals:,}".replace(",", " ")
    time_check(f"judge file with {literals} gate literals", judge_literals_recipe(args.literals), args.rounds,
               {"agents": 1, "extensions": 0, "judges": 1, "prompts": 0, "skills": 0})


if __name__ == "__main__":
    main()
