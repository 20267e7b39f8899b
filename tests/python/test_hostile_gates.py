"""Hostile gate patterns through the two calls that compile them: the judge
files of a Recipe check and the strict judge parse. Each call runs in a
bounded child process after a reference, the same call on fewer or shorter
patterns, and must end with its result or ValueError well within the bounds,
and a pattern fails with the same text in both."""

from __future__ import annotations

import json

import pytest

from bounded import SHRINK, run_bounded
from conftest import snapshot_json
from hostile_inputs import PACKAGE, gate_arguments, gate_judge

CALLS = ["check_recipe_files_json", "parse_judge_definitions_json"]
TOO_LARGE = "Compiled regex exceeds size limit of 10485760 bytes."
OVER_BUDGET = "Compiled gate regexes exceed total size limit of 10485760 bytes."


def regex_failures(name: str, literals: list[str], reference: list[str], factor: float | None = None):
    """For each literal, the compiler's failure text, or None when it
    compiled; the call may take `factor` times the reference literals' time
    (by default as much more as its input is longer). The strict parse stops
    at the first failure: the literals after it count as compiled."""
    arguments, reference_arguments = gate_arguments(name, literals), gate_arguments(name, reference)
    outcome = run_bounded(name, *arguments, reference=reference_arguments, factor=factor)
    found: dict[str, str] = {}
    if name == "check_recipe_files_json":
        assert outcome.kind == "returned", outcome
        for diagnostic in json.loads(outcome.text)["diagnostics"]:
            if diagnostic["code"] == "judge.on.regex_invalid":
                literal, failure = diagnostic["message"].removeprefix("Judge on[0].match.text contains invalid regex '").split("': ", 1)
                found[literal] = failure
    elif outcome.kind == "ValueError":
        assert outcome.text.startswith("invalid regex "), outcome
        literal, failure = outcome.text.removeprefix("invalid regex ").split(": ", 1)
        found[json.loads(literal)] = failure
    else:
        assert outcome.kind == "returned", outcome
    return [found.get(literal) for literal in literals]


@pytest.mark.parametrize("name", CALLS)
def test_unclosed_posix_members_in_a_long_class(name):
    # 100000 "[:" that close nowhere: each once searched the rest of the
    # pattern for ":]", in our group pass and in RE2's parser.
    members = "[:" * 100000
    (failure,) = regex_failures(name, ["/[" + members + "/"], ["/[" + "[:" * (100000 // SHRINK) + "/"])
    assert failure == "regex parse error:\n    [" + members + "\n    ^\nerror: unclosed character class"


@pytest.mark.parametrize("name", CALLS)
def test_a_repeated_heavy_pattern_is_compiled_once(name):
    # Each compiles to some 360000 instructions; 200 of them took 26 s. The
    # call costs what one of them does.
    assert regex_failures(name, ["/\\pL{300}/"] * 200, ["/\\pL{300}/"], factor=1) == [None] * 200


@pytest.mark.parametrize("name", CALLS)
def test_heavy_patterns_of_one_call_share_one_budget(name):
    # 100000 instructions each: a dozen fill the budget, the rest are refused,
    # so the call costs what its first sixteen do.
    literals = ["/" + "a{1000}" * 100 + "b" * i + "/" for i in range(200)]
    failures = regex_failures(name, literals, literals[:16], factor=1)
    refused = failures.index(OVER_BUDGET)
    assert 10 <= refused <= 14
    assert failures[:refused] == [None] * refused
    if name == "check_recipe_files_json":
        assert failures[refused:] == [OVER_BUDGET] * (200 - refused)


@pytest.mark.parametrize("name", CALLS)
@pytest.mark.parametrize(
    "pattern, expected",
    [
        # Certain to pass the size limit: 300 KB that RE2 parsed into 3 GB of
        # classes before it found out.
        (lambda n: "\\pL" * n, TOO_LARGE),
        # Nothing is certain in an alternation, but parsing it costs as much.
        (lambda n: "|".join(["\\pL"] * n), OVER_BUDGET),
        # 700 KB that RE2 expanded into a hundred million copies before it
        # began to compile.
        (lambda n: "a{1000}" * n, OVER_BUDGET),
        # A failure to parse still comes first.
        (
            lambda n: "\\pL" * n + "(a",
            "regex parse error:\n    " + "\\pL" * 100000 + "(a\n    " + " " * 300000 + "^\nerror: unclosed group",
        ),
    ],
    ids=["concatenated", "alternatives", "counted", "unclosed"],
)
def test_many_unicode_classes(name, pattern, expected):
    # 100 000 repetitions, after a reference of fewer.
    assert regex_failures(name, ["/" + pattern(100000) + "/"], ["/" + pattern(100000 // SHRINK) + "/"]) == [expected]


def judges(files: dict[str, list[str]]) -> str:
    """A Recipe with a judge file for each entry, gating on its literals."""
    snapshot = {"package.json": PACKAGE}
    for number, (path, literals) in enumerate(files.items()):
        snapshot[path] = gate_judge(literals).replace("name: demo", f"name: judge-{number}")
    return snapshot_json(snapshot)


def check_failures(files: dict[str, list[str]], reference: dict[str, list[str]] | None = None, factor=None):
    """For each judge file of the Recipe of `files`, the compiler's failure
    text for each literal, or None where it compiled; with the Recipe of
    `reference` as the call's reference."""
    references = None if reference is None else (judges(reference),)
    outcome = run_bounded("check_recipe_files_json", judges(files), reference=references, factor=factor)
    assert outcome.kind == "returned", outcome
    found: dict[tuple[str, str], str] = {}
    for diagnostic in json.loads(outcome.text)["diagnostics"]:
        assert diagnostic["code"] in ("judge.on.regex_invalid", "package.agents_missing"), diagnostic
        if diagnostic["code"] == "judge.on.regex_invalid":
            literal, failure = diagnostic["message"].removeprefix("Judge on[0].match.text contains invalid regex '").split("': ", 1)
            found[diagnostic["path"], literal] = failure
    return {path: [found.get((path, literal)) for literal in literals] for path, literals in files.items()}


# What a pattern may be refused for on its own: RE2 builds its program up to
# the size limit before it gives up, it is certain to pass the limit, it does
# not parse, or it is an alternation of which nothing is certain.
REFUSED = {
    "/\\pL{1000}/": TOO_LARGE,
    "/" + "\\pL" * 2000 + "/": TOO_LARGE,
    "/(a/": "regex parse error:\n    (a\n    ^\nerror: unclosed group",
    "/(?:\\pL|x){1000}/": TOO_LARGE,
}
# Plain patterns and the heavier ones a real Recipe holds.
VALID = ["/a/", "/\\pL+/", "/(?i)^(error|fail(ed|ure)?):\\s+\\w+$/", "/[\\pL\\pN_-]{1,64}/", "/^\\d{4}-\\d{2}-\\d{2}$/"]


def test_a_refused_pattern_spoils_no_other_judge():
    assert check_failures({"judges/a.yaml": ["/\\pL{1000}/"], "judges/b.yaml": ["/a/"]}) == {
        "judges/a.yaml": [TOO_LARGE],
        "judges/b.yaml": [None],
    }


def test_valid_patterns_after_refused_ones_in_the_same_file():
    (failures,) = check_failures({"judges/a.yaml": list(REFUSED) + VALID}).values()
    assert failures == list(REFUSED.values()) + [None] * len(VALID)


def test_valid_patterns_in_other_files_after_several_refused_ones():
    files = {f"judges/refused-{i}.yaml": [literal] for i, literal in enumerate(REFUSED)}
    files |= {f"judges/valid-{i}.yaml": [literal] for i, literal in enumerate(VALID)}
    assert check_failures(files) == {path: [REFUSED.get(literals[0])] for path, literals in files.items()}


def test_one_valid_pattern_after_many_refused_ones():
    # Past the work that refused patterns may take, the rest are refused for
    # the call's total at little cost; a plain pattern still compiles.
    # Refusing them costs what refusing a sixteenth of them does.
    def files(count):
        refused = [f"/\\pL{{1000}}{i}/" for i in range(count)]
        refused += [f"/(?:\\pL|x){{1000}}{i}/" for i in range(count // 100)]
        return {"judges/a.yaml": refused, "judges/b.yaml": ["/^hello, world$/"]}

    failures = check_failures(files(2000), reference=files(125), factor=1)
    assert set(failures["judges/a.yaml"]) == {TOO_LARGE, OVER_BUDGET}
    assert failures["judges/b.yaml"] == [None]
