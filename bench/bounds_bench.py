"""The hostile inputs that the bounded tests feed the module (the callers of
tests/python/bounded.py), timed at the largest size a test uses and at a
half and a quarter of it. Each row holds the CPU time of one call at each
size (the best of the rounds) and the growth per doubling, against two
goals: at most 2 s for a call at the test's size, and about 2.3x or less
per doubling, where linear work gives 2x and quadratic work 4x. The tests
themselves bound the same CPU time, with a limit many times these figures,
so that a slow or busy machine cannot fail them; these goals are checked
here, by hand, on a quiet machine.

Deep paths, globs and long segments are those of hostile_paths_bench.py
(whose sizes are already a quarter, a half and the whole of the largest
test size) with the test's other patterns added; the repeated entry takes
the test's 40 000 repeats instead of 4 000, for prompts and extensions.
Then come the readers' budgets (YAML, and a JSON object of falling keys),
gate patterns, expanding templates, capped check reports and identity
rewrites. Inputs whose size
does not double in a meaningful way (a chain of defaults that the output
limit cuts off, a render exactly at the limit) have one size and no growth.
A doubling is not judged from a size that takes less than 50 ms, where the
noise of a single call dominates, nor where the test's size passes a limit
that its half stays below (marked "limit"): there the sizes take different
roads through the code.

Usage: PYTHONPATH=<build>/python python bench/bounds_bench.py [--rounds R] [--only WORD]
"""

from __future__ import annotations

import argparse
import json
import time

import hostile_paths_bench as paths
from bench_common import best_and_median, result
from conftest import snapshot_json
from orvane_recipe_check import _native
from test_hostile_gates import arguments as gate_arguments
from test_hostile_templates import MIB, defaults_of, doubling_chain, render
from test_hostile_yaml import alias_levels, readers
from test_identity import MANIFEST, aliased, zeros

GOAL_SECONDS = 2.0
GOAL_GROWTH = 2.3
NOISE_SECONDS = 0.05
SCALES = (1, 2, 4)  # quarters of the largest size a test uses


def call(name, *args):
    """The call as a test makes it; a ValueError is one of its results."""

    def run():
        try:
            getattr(_native, name)(*args)
        except ValueError:
            pass

    return run


def part(size, scale):
    return size * scale // 4


# ---- Deep paths, globs and long segments -----------------------------------------------


def deep_pattern(kind, pattern):
    return lambda scale: call("check_recipe_files_json", paths.recipe({paths.deep(scale): "x"}, {kind: [pattern]}))


DEEP_AGENT = "name: deep\nmodel:\n  name: openai/gpt-4o\n"


def deep_agents_below(entry):
    def make(scale):
        files = {"a/" * (scale << 19) + "f.yaml": DEEP_AGENT}
        return call("check_recipe_files_json", paths.recipe(files, {"agents": [entry]}))

    return make


def deep_skills_directory(scale):
    files = {"agents/main.yaml": paths.AGENT, "skills/" + "a/" * (scale << 19) + "SKILL.md": "---\nname: deep\n---\n"}
    return call("check_recipe_files_json", paths.recipe(files, {}))


def long_segment(head, piece, suffix):
    def make(scale):
        name = head + "a" * (512_000 * scale) + suffix
        pattern = "p/*" + "a" * (128_000 * scale) + piece + "b*"
        return call("check_recipe_files_json", paths.recipe({"p/" + name: "x"}, {"prompts": [pattern]}))

    return make


PATHS = {
    **paths.CASES,
    "deep glob **/a": deep_pattern("prompts", "**/a"),
    "deep glob */**/?/**": deep_pattern("prompts", "*/**/?/**"),
    "deep glob a/**/f": deep_pattern("prompts", "a/**/f"),
    "deep glob **/b/**": deep_pattern("prompts", "**/b/**"),
    "deep glob a/**/*.ts": deep_pattern("extensions", "a/**/*.ts"),
    "deep agents a/**": deep_agents_below("a/**"),
    "deep skills directory": deep_skills_directory,
    "repeated entry": paths.repeated_entry("prompts", 10_000),
    "repeated extensions entry": paths.repeated_entry("extensions", 10_000),
    "long segment with ?": long_segment("", "?", "xb"),
    "long segment, * in name": long_segment("x", "", "b*"),
}

# ---- YAML budgets and the JSON reader ---------------------------------------------------


def yaml_read(name, text):
    return call(name, *readers(text)[name])


def falling_keys(count, repeat):
    keys = [f"k{k:06d}" for k in range(count, 0, -1)] + (["k000001"] if repeat else [])
    return "".join(f"{key}: {len(key)}\n" for key in keys)


def tag_directives(count):
    directives = "".join(f"%TAG !t{i}! tag:example.com,2000:{i}/\n" for i in range(count))
    return directives + f"--- !t{count - 1}!m\nname: !t0!s demo\n"


def falling_members(count):
    members = ", ".join(f'"k{k:06d}": {k}' for k in range(count, 0, -1))
    package = '{"name": "x", "vrin": {}, "config": {' + members + ', "k000001": "last"}}'
    return call("check_recipe_files_json", snapshot_json({"package.json": package}))


READERS = {
    "aliases of a 1 MB scalar": lambda s: yaml_read("ensure_identity_json", alias_levels("x" * part(1 << 20, s))),
    "one-line 65 MiB scalar": lambda s: yaml_read("check_recipe_files_json", "v: " + "a" * part(65 << 20, s) + "\n"),
    "100 000 %TAG directives": lambda s: yaml_read("parse_template_manifest_json", tag_directives(part(100_000, s))),
    "1 MB %TAG prefix in 1000 tags": lambda s: yaml_read(
        "parse_template_manifest_json",
        "%TAG !a! tag:" + "p" * part(1 << 20, s) + "\n--- [" + ", ".join(["!a!x 1"] * 1000) + "]\n",
    ),
    "aliases of a 1 MB tag": lambda s: yaml_read(
        "check_recipe_files_json", alias_levels("!<tag:" + "p" * part(1 << 20, s) + "> x")
    ),
    "100 000 keys, falling": lambda s: yaml_read("check_recipe_files_json", falling_keys(part(100_000, s), False)),
    "100 000 keys, falling, repeated": lambda s: yaml_read(
        "ensure_identity_json", falling_keys(part(100_000, s), True)
    ),
    "JSON object of 300 000 falling keys": lambda s: falling_members(part(300_000, s)),
}

# ---- Gate patterns ------------------------------------------------------------------------


def gates(literals):
    return call("check_recipe_files_json", *gate_arguments("check_recipe_files_json", literals))


def strict_gates(literals):
    return call("parse_judge_definitions_json", *gate_arguments("parse_judge_definitions_json", literals))


GATES = {
    "100 000 unclosed [:": lambda s: strict_gates(["/[" + "[:" * part(100_000, s) + "/"]),
    "one heavy pattern 200 times": lambda s: gates(["/\\pL{300}/"] * part(200, s)),
    "200 heavy patterns, one budget": lambda s: gates(
        ["/" + "a{1000}" * 100 + "b" * i + "/" for i in range(part(200, s))]
    ),
    "100 000 \\pL": lambda s: gates(["/" + "\\pL" * part(100_000, s) + "/"]),
    "100 000 \\pL alternatives": lambda s: gates(["/" + "|".join(["\\pL"] * part(100_000, s)) + "/"]),
    "100 000 a{1000}": lambda s: gates(["/" + "a{1000}" * part(100_000, s) + "/"]),
    "100 000 \\pL, unclosed": lambda s: gates(["/" + "\\pL" * part(100_000, s) + "(a/"]),
}

# ---- Templates ----------------------------------------------------------------------------

TEMPLATES = {
    "defaults doubling 40 times": (4, lambda s: call("resolve_template_variables_json", doubling_chain(40), "{}")),
    "json defaults doubling 16 times": (
        4,
        lambda s: call("resolve_template_variables_json", doubling_chain(16, "|json"), "{}"),
    ),
    "100 KB value, 100 000 placeholders": lambda s: call(
        "render_template_json", *render({"a.tmpl": "{{v}}" * part(10**5, s)}, {"v": "x" * 10**5})
    ),
    "100 KB of control bytes, 2000 escapes": lambda s: call(
        "render_template_json", *render({"a.tmpl": "{{v|json}}" * part(2000, s)}, {"v": "\x01" * 10**5})
    ),
    "1 MiB value in paths, directories": lambda s: call(
        "render_template_json",
        *render({f"{{{{v}}}}{i}": "" for i in range(10)}, {"v": "d" * part(MIB, s)}, ["{{v}}"] * 10),
    ),
    "resolve at the limit": lambda s: call("resolve_template_variables_json", *defaults_of(part(16, s))),
    "resolve past it": (4, lambda s: call("resolve_template_variables_json", *defaults_of(17))),
    "render at the limit": lambda s: call(
        "render_template_json", *render({"a.tmpl": "{{v}}" * 16}, {"v": "a" * part(MIB, s)})
    ),
    "render past it": (
        4,
        lambda s: call(
            "render_template_json", *render({"a.tmpl": "{{v}}" * 16, "{{w}}": ""}, {"v": "a" * MIB, "w": "b"})
        ),
    ),
    "16 MiB of control bytes rendered": lambda s: call(
        "render_template_json", *render({"a.tmpl": "{{v}}" * 16}, {"v": "\x01" * part(MIB, s)})
    ),
}

# ---- Check reports past their cap ---------------------------------------------------------

PACKAGE = json.dumps({"name": "demo", "vrin": {}})
MODEL = {"ai": {"model": "openrouter/x"}}


def check(files, directories=()):
    return call("check_recipe_files_json", snapshot_json({"package.json": PACKAGE, **files}, directories))


def duplicate_judges(count):
    judge = "name: same\ninstructions: grade\nllm:\n  model: m\n"
    files = {"judges/a" + "x" * 1_000_000 + ".yaml": judge}
    files.update({f"judges/b{i:05}.yaml": judge for i in range(count)})
    return check(files)


def mcp_children(count):
    servers = {f"s{i:03}" + "a" * 1000: {} for i in range(300)}
    files = {"agents/p.yaml": json.dumps({"name": "p", **MODEL, "mcp": {"servers": servers}})}
    files.update({f"agents/c{i:04}.yaml": json.dumps({"name": f"c{i}", "from": "p"}) for i in range(count)})
    return check(files, ["agents"])


def unknown_keys(folder, record, count):
    keys = {f"k{i}": 0 for i in range(count)}
    return check({folder + "a" * 1_000_000 + ".yaml": json.dumps({**record, **keys})}, ["agents"])


def missing_skills(count):
    agent = {"name": "a" * 1_000_000, **MODEL, "skills": [f"s{i}" for i in range(count)]}
    return check({"agents/a.yaml": json.dumps(agent)}, ["agents"])


def walks_to_a_long_from(count):
    files = {"agents/t.yaml": json.dumps({"name": "t", **MODEL, "from": "g" * 1_000_000})}
    files.update({f"agents/c{i}.yaml": json.dumps({"name": f"c{i}", "from": "t"}) for i in range(count)})
    return check(files, ["agents"])


REPORTS = {
    "10 000 judges quoting a 1 MB path": lambda s: duplicate_judges(part(10_000, s)),
    "3000 children of 300 servers": lambda s: mcp_children(part(3000, s)),
    "10 000 skills of a 1 MB name": lambda s: missing_skills(part(10_000, s)),
    "10 000 walks to a 1 MB from": lambda s: walks_to_a_long_from(part(10_000, s)),
    "10 000 keys at a 1 MB agent path": lambda s: unknown_keys("agents/", {"name": "a", **MODEL}, part(10_000, s)),
    "10 000 keys at a 1 MB judge path": lambda s: unknown_keys(
        "judges/", {"name": "a", "instructions": "x", "llm": {"model": "m"}}, part(10_000, s)
    ),
    "120 000 missing subagents": lambda s: check(
        {"agents/a.yaml": json.dumps({"name": "a", **MODEL, "subagents": [f"x{i}" for i in range(part(120_000, s))]})}
    ),
}

# ---- Identity rewrites ------------------------------------------------------------------


def rewrite(manifest):
    return call("ensure_identity_json", snapshot_json({MANIFEST: manifest}), "my-recipe")


REWRITES = {
    "rewrite past the node limit": lambda s: rewrite(aliased(zeros(part(2600, s)))),
    "rewrite of 100 aliases of 170 KB": lambda s: rewrite(aliased("x" * part(170_000, s))),
    "rewrite of 100 aliases of 50 000 escapes": lambda s: rewrite(aliased('"' + "\\x01" * part(50_000, s) + '"')),
    "rewrite of 100 aliases of 2400 zeros": lambda s: rewrite(aliased(zeros(part(2400, s)))),
    "rewrite of 100 aliases of 160 KB": lambda s: rewrite(aliased("x" * part(160_000, s))),
}

# The test's size passes a limit (a YAML budget, the output or text limit of
# a render or a rewrite) that a half or a quarter of it does not.
PAST_A_LIMIT = {
    "aliases of a 1 MB scalar",
    "one-line 65 MiB scalar",
    "1 MiB value in paths, directories",
    "rewrite past the node limit",
    "rewrite of 100 aliases of 170 KB",
    "rewrite of 100 aliases of 50 000 escapes",
}

FAMILIES = {
    "deep paths": PATHS,
    "readers": READERS,
    "gates": GATES,
    "templates": TEMPLATES,
    "reports": REPORTS,
    "rewrites": REWRITES,
}


def measure(make, rounds):
    """The best time at each scale of the case; one scale, the whole size,
    for a case given as (4, make)."""
    scales = SCALES
    if isinstance(make, tuple):
        scales, make = make[:1], make[1]
    return [best_and_median(make(scale), rounds, time.process_time)[0] for scale in scales]


def row(name, times):
    """Prints the case's row; returns its growth per doubling where it is
    judged (empty where it is not) and the note for run_all.py."""
    growth = [later / earlier for earlier, later in zip(times, times[1:])]
    steps = [] if name in PAST_A_LIMIT else zip(times, growth)
    judged = [g for earlier, g in steps if earlier >= NOISE_SECONDS]
    misses = ["over the time"] if times[-1] > GOAL_SECONDS else []
    if judged and max(judged) > GOAL_GROWTH:
        misses.append("grows too fast")
    if name in PAST_A_LIMIT:
        misses.append("limit")
    dashes = 3 - len(times)
    print(
        f"{name:<42}"
        + f"{'-':>9}" * dashes
        + "".join(f"{t:>9.3f}" for t in times)
        + "".join(f"{g:>7.2f}" for g in growth)
        + f"{'-':>7}" * dashes
        + ("  " + ", ".join(misses) if misses else "")
    )
    if judged:
        return judged, f"growth per doubling up to {max(judged):.2f}x"
    return judged, "growth not judged" if growth else "one size"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--only", default="", help="run the cases whose family or name holds this text")
    args = parser.parse_args()
    print(f"{'case':<42}{'1/4':>9}{'1/2':>9}{'size':>9}{'x2':>7}{'x2':>7}  goals: {GOAL_SECONDS:.0f} s, {GOAL_GROWTH}x")
    slowest, steepest = (0.0, ""), (0.0, "")
    notes = {}
    for family, cases in FAMILIES.items():
        chosen = {name: make for name, make in cases.items() if args.only in f"{family} {name}"}
        if not chosen:
            continue
        print(f"-- {family}")
        worst = (0.0, "")
        for name, make in chosen.items():
            times = measure(make, args.rounds)
            judged, notes[name] = row(name, times)
            slowest = max(slowest, (times[-1], f"{family}: {name}"))
            if judged:
                steepest = max(steepest, (max(judged), f"{family}: {name}"))
            worst = max(worst, (times[-1], name))
        result(f"bounded {family}: {worst[1]}", worst[0], note=notes[worst[1]])
    print(f"slowest call: {slowest[0]:.3f} s ({slowest[1]}), goal {GOAL_SECONDS:.0f} s")
    if steepest[1]:
        print(f"steepest growth per doubling: {steepest[0]:.2f}x ({steepest[1]}), goal {GOAL_GROWTH}x")


if __name__ == "__main__":
    main()
