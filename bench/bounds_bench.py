"""The hostile inputs that the bounded tests feed the module (the callers of
tests/python/bounded.py), timed at the largest size a test uses and at a
half and a quarter of it. Each row holds the CPU time of one call at each
size (the best of the rounds) and the growth per doubling, against two
goals: at most 2 s for a call at the test's size, and about 2.3x or less
per doubling, where linear work gives 2x and quadratic work 4x. The tests
themselves bound each call's CPU time by that of the same call on a 64th of
its input, which a slow or busy machine stretches alike, and by a hard limit
many times these figures; the goals in seconds are checked here, by hand, on
a quiet machine.

Deep paths, globs and long segments are those of hostile_paths_bench.py
(whose sizes are already a quarter, a half and the whole of the largest
test size) with the test's other patterns added. Then come the readers'
budgets (YAML, and a JSON object of falling keys), gate patterns, expanding
templates, capped check reports and identity rewrites. Inputs whose size
does not double in a meaningful way (a chain of defaults that the output
limit cuts off, a render exactly at the limit) have one size and no growth.
A doubling is not judged from a size that takes less than 50 ms, where the
noise of a single call dominates, nor where the test's size passes a limit
that its half stays below (marked "limit"): there the sizes take different
roads through the code.

--smoke measures each case once at its smallest size shrunk 64 times more,
for scripts/test: a call that fails because the benchmark built a malformed
argument fails it.

Usage: PYTHONPATH=<build>/python python bench/bounds_bench.py [--rounds R] [--only WORD] [--smoke]
"""

from __future__ import annotations

import argparse
import time

import hostile_paths_bench as paths
from bench_common import best_and_median, result
from conftest import snapshot_json
from hostile_inputs import (
    AGENT_RECORD,
    DEEP_AGENT,
    DEEP_SKILL,
    JUDGE_RECORD,
    MANIFEST,
    MIB,
    alias_levels,
    aliased,
    aliased_tag,
    deep_leaf,
    deep_path,
    defaults_of,
    doubling_chain,
    duplicate_judges,
    falling_keys,
    falling_members,
    gate_arguments,
    long_segment,
    long_tag_prefix,
    mcp_children,
    missing_skills,
    missing_subagents,
    one_line_scalar,
    recipe,
    render,
    tagged_document,
    unknown_keys,
    walks_to_a_long_from,
    with_package,
    yaml_readers,
    zeros,
)
from orvane_recipe_check import _native

GOAL_SECONDS = 2.0
GOAL_GROWTH = 2.3
NOISE_SECONDS = 0.05
SCALES = (1, 2, 4)  # quarters of the largest size a test uses
SMOKE_SHRINK = 64
# The failures of a malformed argument, which no case is written to meet.
ARGUMENT_FAILURES = ("invalid recipe snapshot: ", "invalid template snapshot: ", "invalid variables: ",
                     "invalid judge sources: ")
shrink = 1


def call(name, *args):
    """The call as a test makes it; a ValueError is one of its results,
    unless it says that an argument is malformed."""

    def run():
        try:
            getattr(_native, name)(*args)
        except ValueError as error:
            if str(error).startswith(ARGUMENT_FAILURES):
                raise

    return run


def part(size, scale):
    return max(1, size * scale // (4 * shrink))


# ---- Deep paths, globs and long segments -----------------------------------------------


def paths_case(case):
    """A case of hostile_paths_bench.py, whose size is a quarter of the
    test's largest."""
    size, make = case
    return lambda s: call(*make(part(4 * size, s)))


def deep_pattern(kind, pattern):
    return lambda s: call("check_recipe_files_json", recipe({deep_path(part(1 << 21, s)): "x"}, {kind: [pattern]}))


def deep_agents_below(entry):
    def make(s):
        depth = part(1 << 21, s)
        return call("check_recipe_files_json", deep_leaf(depth, {"agents": [entry]}, "", "f.yaml", DEEP_AGENT))

    return make


def deep_skills_directory(s):
    return call("check_recipe_files_json", deep_leaf(part(1 << 21, s), {}, "skills/", "SKILL.md", DEEP_SKILL))


def long_segment_with(head, piece, suffix):
    return lambda s: call("check_recipe_files_json", long_segment(part(2_048_000, s), head, piece, suffix))


PATHS = {
    **{name: paths_case(case) for name, case in paths.CASES.items()},
    "deep glob **/a": deep_pattern("prompts", "**/a"),
    "deep glob */**/?/**": deep_pattern("prompts", "*/**/?/**"),
    "deep glob a/**/f": deep_pattern("prompts", "a/**/f"),
    "deep glob **/b/**": deep_pattern("prompts", "**/b/**"),
    "deep glob a/**/*.ts": deep_pattern("extensions", "a/**/*.ts"),
    "deep agents a/**": deep_agents_below("a/**"),
    "deep skills directory": deep_skills_directory,
    "long segment with ?": long_segment_with("", "?", "xb"),
    "long segment, * in name": long_segment_with("x", "", "b*"),
}

# ---- YAML budgets and the JSON reader ---------------------------------------------------


def yaml_read(name, text):
    return call(name, *yaml_readers(text)[name])


READERS = {
    "aliases of a 1 MB scalar": lambda s: yaml_read("ensure_identity_json", alias_levels("x" * part(MIB, s))),
    "one-line 65 MiB scalar": lambda s: yaml_read("check_recipe_files_json", one_line_scalar(part(65 * MIB, s))),
    "100 000 %TAG directives": lambda s: yaml_read("parse_template_manifest_json", tagged_document(part(100_000, s))),
    "1 MB %TAG prefix in 1000 tags": lambda s: yaml_read("parse_template_manifest_json", long_tag_prefix(part(MIB, s))),
    "aliases of a 1 MB tag": lambda s: yaml_read("check_recipe_files_json", aliased_tag(part(MIB, s))),
    "100 000 keys, falling": lambda s: yaml_read("check_recipe_files_json", falling_keys(part(100_000, s))),
    "100 000 keys, falling, repeated": lambda s: yaml_read(
        "ensure_identity_json", falling_keys(part(100_000, s), repeat=True)
    ),
    "JSON object of 300 000 falling keys": lambda s: call(
        "check_recipe_files_json", snapshot_json({"package.json": falling_members(part(300_000, s))})
    ),
}

# ---- Gate patterns ------------------------------------------------------------------------


def gates(literals, name="check_recipe_files_json"):
    return call(name, *gate_arguments(name, literals))


GATES = {
    "100 000 unclosed [:": lambda s: gates(["/[" + "[:" * part(100_000, s) + "/"], "parse_judge_definitions_json"),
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


def check(files, directories=()):
    return call("check_recipe_files_json", with_package(files, directories))


REPORTS = {
    "10 000 judges quoting a 1 MB path": lambda s: check(duplicate_judges(part(10_000, s))),
    "3000 children of 300 servers": lambda s: check(mcp_children(part(3000, s)), ["agents"]),
    "10 000 skills of a 1 MB name": lambda s: check(missing_skills(part(10_000, s)), ["agents"]),
    "10 000 walks to a 1 MB from": lambda s: check(walks_to_a_long_from(part(10_000, s)), ["agents"]),
    "10 000 keys at a 1 MB agent path": lambda s: check(
        unknown_keys("agents/", AGENT_RECORD, part(10_000, s)), ["agents"]
    ),
    "10 000 keys at a 1 MB judge path": lambda s: check(
        unknown_keys("judges/", JUDGE_RECORD, part(10_000, s)), ["agents"]
    ),
    "120 000 missing subagents": lambda s: check(missing_subagents(part(120_000, s))),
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


def measure(make, rounds, scales):
    """The best time at each of the scales of the case; one scale, the whole
    size, for a case given as (4, make)."""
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
    parser.add_argument("--smoke", action="store_true")
    args = parser.parse_args()
    scales = SCALES
    if args.smoke:
        global shrink
        shrink, scales, args.rounds = SMOKE_SHRINK, SCALES[:1], 1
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
            times = measure(make, args.rounds, scales)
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
