"""Deep paths and hostile globs at one, two and four times their size: the
time of each call and the ratio per doubling, which stays near 2 where the
work grows linearly with the input. The inputs are those of the bounded
tests (tests/python/hostile_inputs.py).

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
Repeated entry: the prompts (and extensions) entry "**" 4 000 times over 20 000 files.
Long segment: the pattern p/*a...ab* (128 000 a) against a name of 512 000 a.

--smoke runs each case once at a 64th of its smallest size.

Usage: PYTHONPATH=<build>/python python bench/hostile_paths_bench.py [--rounds R] [--smoke]
"""

from __future__ import annotations

import argparse

from bench_common import best_and_median, result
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
from orvane_recipe_check import _native

DEPTH = 1 << 19


def check(make):
    """A Recipe check of make(size), for a size."""
    return lambda size: ("check_recipe_files_json", make(size))


def deep_skills(entry):
    return check(lambda size: deep_leaf(size, {"skills": [entry]}, "", "SKILL.md", DEEP_SKILL))


def repeated_entry(kind):
    """The entry "**" of kind, size times over 20 000 files."""
    files = {f"f{i}.md": "" for i in range(20_000)}
    files["agents.md"] = ""
    return check(lambda size: recipe(files, {"agents": ["agents.md"], kind: ["**"] * size}))


# Each case: the size of its input at scale 1 and the call it makes of a
# size, the function's name and its arguments.
CASES = {
    "deep file": (DEPTH, check(deep_check)),
    "deep directory": (DEPTH, check(lambda size: deep_check(size, as_directory=True))),
    "deep glob": (DEPTH, check(lambda size: recipe({deep_path(size): "x"}, {"prompts": ["**"]}))),
    "deep agents": (DEPTH, check(lambda size: deep_leaf(size, {"agents": ["**"]}, "", "f.yaml", DEEP_AGENT))),
    "deep skills": (DEPTH, deep_skills("**")),
    "deep skill walk": (DEPTH, deep_skills("a")),
    "deep render": (DEPTH, lambda size: ("render_template_json", deep_template(size), "{}")),
    "deep identity": (DEPTH, lambda size: ("ensure_identity_json", snapshot_json({deep_path(size): "x"}), "bench")),
    "deep placeholders": (1000, lambda size: ("render_template_json", *deep_placeholders(size))),
    "many patterns": (8000, check(many_patterns)),
    "repeated entry": (4000, repeated_entry("prompts")),
    "repeated extensions": (4000, repeated_entry("extensions")),
    "long segment": (512_000, check(long_segment)),
}


def timed(case, size, rounds):
    """The best time of the case's call at that size."""
    name, *args = case(size)
    function = getattr(_native, name)
    return best_and_median(lambda: function(*args), rounds)[0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--smoke", action="store_true")
    args = parser.parse_args()
    if args.smoke:
        for name, (size, case) in CASES.items():
            print(f"{name:<20}{timed(case, size // 64, 1):>10.4f}")
        return
    print(f"{'case':<20}{'1x':>10}{'2x':>10}{'4x':>10}{'2x/1x':>8}{'4x/2x':>8}")
    for name, (size, case) in CASES.items():
        times = [timed(case, size * scale, args.rounds) for scale in (1, 2, 4)]
        ratios = [times[1] / times[0], times[2] / times[1]]
        print(f"{name:<20}" + "".join(f"{t:>10.4f}" for t in times) + "".join(f"{r:>8.2f}" for r in ratios))
        result(f"hostile paths: {name} (4x)", times[2], note=f"doubling ratios {ratios[0]:.2f}, {ratios[1]:.2f}")


if __name__ == "__main__":
    main()
