"""Hostile gate patterns through the two calls that compile them: the judge
files of a Recipe check and the strict judge parse. Each call runs in a
bounded child process after a reference, the same call on fewer or shorter
patterns, and must end with its result or ValueError well within the bounds,
and a pattern fails with the same text in both."""

from __future__ import annotations

import json

import pytest

from bounded import SHRINK, run_bounded
from conftest import snapshot_json, sources_json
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
def test_patterns_their_bounds_settle_need_no_budget(name):
    # 100000 instructions each, which their bounds show without a compile:
    # once a dozen of them filled the budget and the rest were refused.
    literals = ["/" + "a{1000}" * 100 + "b" * i + "/" for i in range(200)]
    assert regex_failures(name, literals, literals[:16]) == [None] * 200


@pytest.mark.parametrize("name", CALLS)
def test_patterns_only_a_compile_tells_share_one_budget(name):
    # RE2 merges the classes of the alternation, so only building one tells
    # that it fits: the budget pays for the first, and the call costs what
    # that one does.
    literals = ["/(?:\\pL|\\pN|\\p{Greek}|\\p{Latin}){700}" + "b" * i + "/" for i in range(5)]
    failures = regex_failures(name, literals, literals[:1], factor=1)
    assert failures[:2] == [None, OVER_BUDGET]
    if name == "check_recipe_files_json":
        assert failures[2:] == [OVER_BUDGET] * 3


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
        # began to compile: as many literal characters, certain to pass it.
        (lambda n: "a{1000}" * n, TOO_LARGE),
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


def judges_snapshot(patterns_per_judge: list[list[str]]) -> dict[str, str]:
    """A Recipe of one judge for each list of literals, named apart."""
    snapshot = {"package.json": PACKAGE}
    for number, literals in enumerate(patterns_per_judge):
        snapshot[f"judges/judge-{number:04}.yaml"] = gate_judge(literals).replace("name: demo", f"name: judge-{number}")
    return snapshot


def judge_findings(snapshot: dict[str, str]) -> list[dict]:
    outcome = run_bounded("check_recipe_files_json", snapshot_json(snapshot))
    assert outcome.kind == "returned", outcome
    return [d for d in json.loads(outcome.text)["diagnostics"] if d["code"].startswith("judge.")]


def strict_parse(snapshot: dict[str, str]):
    sources = {path: text for path, text in snapshot.items() if path.startswith("judges/")}
    return run_bounded("parse_judge_definitions_json", sources_json(sources))


KEYWORDS = ["title", "name", "subject", "author", "refund", "shipping", "order", "invoice"]


def keyword(number: int) -> str:
    return KEYWORDS[number % len(KEYWORDS)] + str(number)


# Patterns of the kinds real judges hold, each made distinct by a keyword;
# three to a judge.
FAMILIES = {
    "bounded class": lambda k: [f"/^{k}{i}: [\\p{{L}}\\p{{N}} ._-]{{1,64}}$/" for i in range(3)],
    "long bounded class": lambda k: [f"/^{k}{i}: [\\p{{L}}\\p{{N}} ._-]{{1,255}}$/" for i in range(3)],
    "counted letters": lambda k: [f"/{k}{i}-[\\p{{L}}\\p{{N}}]{{1,30}}/" for i in range(3)],
    "word and letters": lambda k: [f"/\\b{k}{i}\\s+\\p{{L}}+/i" for i in range(3)],
    "typical": lambda k: [
        f"/\\b({k}|shipping)\\w*\\b/i",
        f"/\\b{k}\\b.{{0,40}}\\b(today|now|asap)\\b/i",
        f"/{k}:\\s*\\p{{L}}+/",
    ],
}


def test_four_judges_of_long_classes_are_valid():
    # Each program holds some 440000 instructions: four of them once passed
    # the total, and the fourth judge was refused.
    snapshot = judges_snapshot([[f"/^{k}: [\\p{{L}}\\p{{N}} ._-]{{1,255}}$/"] for k in KEYWORDS[:4]])
    assert judge_findings(snapshot) == []
    assert strict_parse(snapshot).kind == "returned"


@pytest.mark.parametrize("family", FAMILIES)
def test_a_thousand_judges_of_real_patterns_are_valid(family):
    snapshot = judges_snapshot([FAMILIES[family](keyword(n)) for n in range(1000)])
    assert judge_findings(snapshot) == []
    outcome = strict_parse(snapshot)
    assert outcome.kind == "returned", outcome


ORDERS = [
    ["/a/", "/\\pL{1000}/"],
    ["/\\pL{1000}/", "/a/"],
    ["/(?:\\pL|\\pN){1}/", "/\\pL{1000}/", "/[\\p{L}\\p{N} ._-]{1,255}/"],
    ["/\\pL{1000}/", "/\\pL{1001}/", "/(?:\\pL){2000}/", "/a{1001}/"],
]


@pytest.mark.parametrize("literals", ORDERS, ids=["valid first", "refused first", "between valid", "parse error last"])
def test_a_pattern_that_fails_alone_keeps_its_own_failure(literals):
    own = {
        "/\\pL{1000}/": TOO_LARGE,
        "/\\pL{1001}/": "regex parse error:\n    \\pL{1001}\n       ^^^^^^\nerror: repetition count exceeds the limit of 1000",
        "/(?:\\pL){2000}/": "regex parse error:\n    (?:\\pL){2000}\n           ^^^^^^\nerror: repetition count exceeds the limit of 1000",
        "/a{1001}/": "regex parse error:\n    a{1001}\n     ^^^^^^\nerror: repetition count exceeds the limit of 1000",
    }
    expected = [own.get(literal) for literal in literals]
    # In one gate, through both calls.
    for name in CALLS:
        failures = regex_failures(name, literals, literals[:1])
        if name == "parse_judge_definitions_json":
            first = next((i for i, f in enumerate(expected) if f), len(expected))
            expected_here = expected[: first + 1] + [None] * (len(expected) - first - 1)
        else:
            expected_here = expected
        assert failures == expected_here, name
    # One to a file, in path order, through both calls.
    files = {f"judges/{i}.yaml": [literal] for i, literal in enumerate(literals)}
    assert check_failures(files) == {path: [own.get(lits[0])] for path, lits in files.items()}
    sources = {path: gate_judge(lits).replace("name: demo", f"name: judge-{path[7]}") for path, lits in files.items()}
    outcome = run_bounded("parse_judge_definitions_json", sources_json(sources))
    failing = [failure for failure in expected if failure]
    assert outcome.kind == "ValueError" and outcome.text.endswith(": " + failing[0]), outcome


@pytest.mark.parametrize("folded_class", ["[A-\u052f]", "[k-\u212a]"], ids=["Latin to Cyrillic", "to the Kelvin sign"])
def test_megabytes_of_case_folded_classes(folded_class):
    # RE2 folds every range of a class while it parses: 4 MB of distinct
    # patterns of a hundred such classes once took seconds. The check parses
    # them without folding and measures the class once.
    literals = [f"/{folded_class * 100}{i}/i" for i in range(6000)]
    failures = check_failures({"judges/a.yaml": literals}, reference={"judges/a.yaml": literals[: 6000 // SHRINK]})
    assert failures == {"judges/a.yaml": [None] * len(literals)}
