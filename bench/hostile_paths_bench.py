"""Deep paths and hostile globs at one, two and four times their size: the
time of each call and the ratio per doubling, which stays near 2 where the
work grows linearly with the input.

Deep file, deep directory: a Recipe check of one path 2**19 segments deep,
as a file and as a declared directory.
Deep glob: the same tree with the prompts pattern "**", which matches every
directory of it.
Deep agents: the deep tree with the agents pattern "**" and an agent file
at its bottom. Deep skills, deep skill walk: a SKILL.md at its bottom, an
agent that references it and the skills entry "**" or the top directory "a".
Deep render, deep identity: that path as a template file and as a file of
an identity rewrite.
Deep placeholders: a template file named by 1 000 placeholders of a value
1 000 segments deep, rendered to a path of 1 000 000 segments.
Many patterns: 8 000 patterns agents/*<i>.yaml over 8 000 agent files.
Repeated entry: the prompts entry "**" 4 000 times over 20 000 files.
Long segment: the pattern p/*a...ab* (128 000 a) against a name of 512 000 a.

Usage: PYTHONPATH=<build>/python python bench/hostile_paths_bench.py [--rounds R]
"""

from __future__ import annotations

import argparse
import json

from bench_common import best_and_median, result
from orvane_recipe_check import _native


def snapshot(files, directories=()):
    return json.dumps(
        {"files": [{"path": p, "content": c} for p, c in files.items()], "directories": list(directories)}
    )


def recipe(files, vrin):
    return snapshot({"package.json": json.dumps({"name": "bench", "vrin": vrin}), **files})


def deep(scale):
    return "a/" * (scale << 19) + "f"


def deep_file(scale):
    text = snapshot({"package.json": "{}", deep(scale): "x"})
    return lambda: _native.check_recipe_files_json(text)


def deep_directory(scale):
    text = snapshot({"package.json": "{}"}, [deep(scale)])
    return lambda: _native.check_recipe_files_json(text)


def deep_glob(scale):
    text = recipe({deep(scale): "x"}, {"prompts": ["**"]})
    return lambda: _native.check_recipe_files_json(text)


AGENT = "name: main\nmodel:\n  name: openai/gpt-4o\nskills: [deep]\n"


def deep_agents(scale):
    text = recipe({"a/" * (scale << 19) + "f.yaml": AGENT}, {"agents": ["**"]})
    return lambda: _native.check_recipe_files_json(text)


def deep_skills(entry):
    def make(scale):
        files = {"agents/main.yaml": AGENT, "a/" * (scale << 19) + "SKILL.md": "---\nname: deep\n---\n"}
        text = recipe(files, {"skills": [entry]})
        return lambda: _native.check_recipe_files_json(text)

    return make


def deep_render(scale):
    text = snapshot({"template.yaml": "", "template/" + deep(scale): "x"})
    return lambda: _native.render_template_json(text, "{}")


def deep_identity(scale):
    text = snapshot({deep(scale): "x"})
    return lambda: _native.ensure_identity_json(text, "bench")


def deep_placeholders(scale):
    text = snapshot({"template.yaml": "", "template/" + "{{v}}" * 1000: "x"})
    values = json.dumps({"v": "a/" * (1000 * scale) + "b"})
    return lambda: _native.render_template_json(text, values)


def many_patterns(scale):
    count = 8000 * scale
    files = {f"agents/a{i}.yaml": "name: a\n" for i in range(count)}
    text = recipe(files, {"agents": [f"agents/*{i}.yaml" for i in range(count)]})
    return lambda: _native.check_recipe_files_json(text)


def repeated_entry(kind, repeats):
    """The entry "**" of kind repeats * scale times over 20 000 files."""

    def make(scale):
        files = {f"f{i}.md": "" for i in range(20_000)}
        files["agents.md"] = ""
        text = recipe(files, {"agents": ["agents.md"], kind: ["**"] * (repeats * scale)})
        return lambda: _native.check_recipe_files_json(text)

    return make


def long_segment(scale):
    text = recipe({"p/" + "a" * (512_000 * scale): "x"}, {"prompts": ["p/*" + "a" * (128_000 * scale) + "b*"]})
    return lambda: _native.check_recipe_files_json(text)


CASES = {
    "deep file": deep_file,
    "deep directory": deep_directory,
    "deep glob": deep_glob,
    "deep agents": deep_agents,
    "deep skills": deep_skills("**"),
    "deep skill walk": deep_skills("a"),
    "deep render": deep_render,
    "deep identity": deep_identity,
    "deep placeholders": deep_placeholders,
    "many patterns": many_patterns,
    "repeated entry": repeated_entry("prompts", 1000),
    "long segment": long_segment,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    print(f"{'case':<20}{'1x':>10}{'2x':>10}{'4x':>10}{'2x/1x':>8}{'4x/2x':>8}")
    for name, make in CASES.items():
        times = [best_and_median(make(scale), args.rounds)[0] for scale in (1, 2, 4)]
        ratios = [times[1] / times[0], times[2] / times[1]]
        print(f"{name:<20}" + "".join(f"{t:>10.4f}" for t in times) + "".join(f"{r:>8.2f}" for r in ratios))
        result(f"hostile paths: {name} (4x)", times[2], note=f"doubling ratios {ratios[0]:.2f}, {ratios[1]:.2f}")


if __name__ == "__main__":
    main()
