"""The package steps of the recipe check on large inputs.

Large Recipe: the whole check of the 10 000-file Recipe of recipe_bench.py
(500 resource patterns with globs, 200 MCP servers).
Double-star pattern: one prompts pattern of 200 "**" segments and a last
segment that matches no file, over 10 000 paths of up to eight segments, so
every path is matched against every split of the pattern.
Deep tree: 5 000 files in one directory 1 000 levels down, every kind's
pattern "**", so each of the 1 000 directories is a match of its own (and an
extensions match that is walked for modules).

Usage: PYTHONPATH=<build>/python python bench/package_bench.py [--rounds R]
"""

from __future__ import annotations

import argparse
import json

from recipe_bench import LARGE_RESOURCES, large_recipe, time_check


def snapshot(tree, vrin):
    files = [{"path": "package.json", "content": json.dumps({"name": "bench", "vrin": vrin})}]
    files += [{"path": p, "content": c} for p, c in tree.items()]
    return json.dumps({"files": files})


def double_star_recipe(paths=10_000, stars=200):
    tree = {}
    for k in range(paths):
        depth = 1 + k % 8
        tree["/".join(f"d{(k >> s) % 10}" for s in range(depth)) + f"/page-{k}.md"] = ""
    pattern = "/".join(["**"] * stars + ["nothing-*.txt"])
    return snapshot(tree, {"agents": [], "prompts": [pattern]})


def deep_tree_recipe(depth=1_000, files=5_000):
    base = "/".join(f"d{i}" for i in range(depth))
    tree = {f"{base}/f{k}.md": "" for k in range(files)}
    return snapshot(tree, {"agents": [], "extensions": ["**"], "skills": ["**"], "prompts": ["**"]})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    none = {"agents": 0, "extensions": 0, "prompts": 0, "skills": 0}
    time_check("10 000 files, 500 patterns, 200 MCP servers", large_recipe(), args.rounds, LARGE_RESOURCES)
    time_check("pattern of 200 ** segments over 10 000 paths", double_star_recipe(), args.rounds, none)
    time_check("5 000 files 1 000 directories deep, ** patterns", deep_tree_recipe(), args.rounds,
               dict(none, prompts=6001, skills=6001))


if __name__ == "__main__":
    main()
