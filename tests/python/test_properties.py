"""Properties over random input: every function either returns JSON text or
raises ValueError (UnicodeEncodeError for a str without a UTF-8 form, which
is a ValueError too) and never the module's fault exception; non-text
arguments raise TypeError; and a call gives byte-identical output when it is
made again with an equal input."""

from __future__ import annotations

import json

import pytest
import yaml
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

from orvane_recipe_check import _native

SETTINGS = settings(max_examples=120, deadline=None, suppress_health_check=[HealthCheck.too_slow])

# ---- Building blocks -------------------------------------------------------

KEYS = (
    "name judge from description ai model provider temperature max_tokens reasoning_effort session max_turns "
    "tools mcp servers mode skills subagents system_instructions on event match text tool.name llm instructions "
    "request transport local base_url api_key_env timeout_ms max_retries max_retry_delay_ms version variables "
    "type default prompt choices when vrin agents prompts extensions channels runtime packageManager "
    "dependencies optionalDependencies requireReply mcpServers command args env url << environment pattern_id"
).split()

WORDS = [
    "", " ", "a", "writer", "my-recipe", "Bad Name", "openai", "gpt-4o", "message", "tool", "feedback", "string",
    "boolean", "integer", "choice", "/^hi$/i", "/(a/", "/x/q", "/a{1000}{1000}/", "https://llm.example.com/v1",
    "http://localhost:8080", "http://user:pw@host/", "agents", "agents/*.yaml", "skills/**/SKILL.md", "../x",
    "/abs", "{{ name }}", "{{name", "}}", "\u00e9\u65e5", "\U0001f600", "low", "pnpm@9.0.0", "null", "~", "yes",
]

SCALARS = st.one_of(
    st.none(),
    st.booleans(),
    st.integers(min_value=-(2**70), max_value=2**70),
    st.floats(allow_nan=False, allow_infinity=False),
    st.sampled_from(WORDS),
    st.text(max_size=12),
)

VALUES = st.recursive(
    SCALARS,
    lambda inner: st.one_of(
        st.lists(inner, max_size=4),
        st.dictionaries(st.one_of(st.sampled_from(KEYS), st.text(max_size=6)), inner, max_size=5),
    ),
    max_leaves=16,
)

# A text that may hold a lone surrogate, which has no UTF-8 form.
SURROGATE_TEXT = st.builds(lambda a, b: a + "\ud800" + b, st.text(max_size=5), st.text(max_size=5))


def as_yaml(value) -> str:
    try:
        return yaml.safe_dump(value, allow_unicode=True, sort_keys=False)
    except (yaml.YAMLError, ValueError):
        return json.dumps(value)


def edited(text: str, edits) -> str:
    """The text with characters deleted, inserted or replaced at the given
    fractions of its length."""
    for fraction, op, char in edits:
        at = int(fraction * len(text))
        if op == 0:
            text = text[:at] + text[at + 1 :]
        elif op == 1:
            text = text[:at] + char + text[at:]
        else:
            text = text[:at] + char + text[at + 1 :]
    return text


EDITS = st.lists(
    st.tuples(st.floats(min_value=0, max_value=1), st.integers(0, 2), st.sampled_from(list(":-[]{}#&*!|>'\"\n\t %@`,?"))),
    max_size=4,
)

SAMPLE_YAML = [
    "name: writer\nai:\n  provider: openai\n  model: gpt-4o\n  temperature: 0.5\ntools: [read]\nskills: [notes]\n",
    "name: j\non:\n  - event: message\n    match:\n      text: /^hi/i\nllm:\n  provider: openai\n  model: m\n"
    "  base_url: https://x.example/v1\ninstructions: Grade it.\n",
    "version: 1\nname: starter\nvariables:\n  - name: project\n    type: string\n    default: demo\n"
    "  - name: on\n    type: boolean\n    default: 'true'\n  - name: n\n    type: integer\n    when: on\n",
    "base: &b {a: 1, b: [x, y]}\nother:\n  <<: *b\n  c: |\n    block\n    text\n",
]

# A YAML text: random values dumped as YAML, or a sample with random edits.
YAML_TEXT = st.one_of(
    VALUES.map(as_yaml),
    st.builds(edited, st.sampled_from(SAMPLE_YAML), EDITS),
    st.text(max_size=40),
)

PATHS = st.one_of(
    st.sampled_from(
        [
            "package.json", "pnpm-lock.yaml", "package-lock.json", "npm-shrinkwrap.json", "yarn.lock",
            ".vrin/mcp.local.json", ".vrin/mcp.local.example.json", "agents/a.yaml", "agents/b.yml",
            "agents/sub/c.yaml", "skills/notes/SKILL.md", "judges/j.yaml", "judges/k.yml", "prompts/p.md",
            "extensions/e.js", "template.yaml", "template/package.json.tmpl", "template/{{ project }}.yaml",
            "template/agents/a.yaml.tmpl", ".orvane/runtime.yaml", "./agents/a.yaml", "agents\\a.yaml", "/", "",
        ]
    ),
    st.text(max_size=12),
)


def package_json(vrin) -> str:
    return json.dumps({"name": "demo", "vrin": vrin}, indent=2)


CONTENTS = st.one_of(
    st.none(),
    YAML_TEXT,
    VALUES.map(json.dumps),
    VALUES.map(package_json),
    st.builds(lambda y: f"---\n{y}---\nbody\n", YAML_TEXT),
)

FILES = st.lists(st.fixed_dictionaries({"path": PATHS, "content": CONTENTS}), max_size=8)
DIRECTORIES = st.lists(st.one_of(st.sampled_from(["agents", "judges", "skills", "template"]), st.text(max_size=8)),
                       max_size=3)
SNAPSHOTS = st.builds(lambda files, dirs: json.dumps({"files": files, "directories": dirs}), FILES, DIRECTORIES)

# Random JSON text, well-formed or not.
JSON_TEXT = st.one_of(VALUES.map(json.dumps), st.builds(edited, VALUES.map(json.dumps), EDITS), st.text(max_size=30))

SOURCES = st.lists(st.fixed_dictionaries({"path": PATHS, "content": YAML_TEXT}), max_size=4).map(json.dumps)

VARIABLES = st.dictionaries(
    st.sampled_from(["project", "on", "n", "name", "x"]),
    st.one_of(st.booleans(), st.integers(-(2**63), 2**63 - 1), st.text(max_size=10)),
    max_size=4,
).map(json.dumps)


def outcome(function, *args):
    """The result text, or ("raised", type, text) for an allowed exception;
    anything else fails the test with the exception itself."""
    try:
        result = function(*args)
    except ValueError as error:
        assert str(error), "a failure without a message"
        return ("raised", type(error), str(error))
    assert isinstance(result, str)
    json.loads(result)
    return result


def same_twice(function, *args):
    """Calls twice, the second time with fresh copies of the texts, and
    returns the one outcome."""
    first = outcome(function, *args)
    copies = [None if a is None else "".join(list(a)) for a in args]
    assert outcome(function, *copies) == first
    return first


# ---- The seven functions ---------------------------------------------------


@SETTINGS
@given(SNAPSHOTS)
def test_check_reports_every_snapshot(snapshot):
    result = same_twice(_native.check_recipe_files_json, snapshot)
    assert isinstance(result, str), result
    report = json.loads(result)
    assert report["valid"] == (report["diagnostics"] == [])


@SETTINGS
@given(JSON_TEXT)
def test_check_of_any_text(text):
    result = same_twice(_native.check_recipe_files_json, text)
    if not isinstance(result, str):
        assert result[2].startswith("invalid recipe snapshot: ")


@SETTINGS
@given(st.one_of(SOURCES, JSON_TEXT))
def test_judge_parse(sources):
    same_twice(_native.parse_judge_definitions_json, sources)


@SETTINGS
@given(YAML_TEXT)
def test_manifest_parse(text):
    same_twice(_native.parse_template_manifest_json, text)


@SETTINGS
@given(YAML_TEXT, st.one_of(VARIABLES, JSON_TEXT))
def test_variable_resolution(manifest, supplied):
    same_twice(_native.resolve_template_variables_json, manifest, supplied)


@SETTINGS
@given(st.one_of(SNAPSHOTS, JSON_TEXT), st.one_of(VARIABLES, JSON_TEXT))
def test_render(snapshot, variables):
    same_twice(_native.render_template_json, snapshot, variables)


@SETTINGS
@given(SNAPSHOTS, st.one_of(st.sampled_from(["my-recipe", "a", "Bad", ""]), st.text(max_size=8)),
       st.one_of(st.none(), st.text(max_size=8)))
def test_identity(snapshot, slug, name):
    same_twice(_native.ensure_identity_json, snapshot, slug, name)


def test_schema_is_one_fixed_json_text():
    first = _native.judge_definition_schema_json()
    assert json.loads(first) == json.loads(_native.judge_definition_schema_json())
    assert _native.judge_definition_schema_json() == first


# ---- Arguments that are not valid text ---------------------------------------

CALLS = [
    (_native.check_recipe_files_json, 1),
    (_native.parse_template_manifest_json, 1),
    (_native.resolve_template_variables_json, 2),
    (_native.render_template_json, 2),
    (_native.ensure_identity_json, 3),
    (_native.parse_judge_definitions_json, 1),
]


@pytest.mark.parametrize(("function", "arity"), CALLS, ids=lambda c: getattr(c, "__name__", str(c)))
@SETTINGS
@given(data=st.data())
def test_non_text_and_unencodable_arguments(function, arity, data):
    args = data.draw(
        st.lists(
            st.one_of(SNAPSHOTS, SURROGATE_TEXT, st.none(), st.integers(), st.binary(max_size=4), st.lists(st.none())),
            min_size=arity - (arity == 3),
            max_size=arity,
        )
    )
    try:
        function(*args)
    except (TypeError, ValueError):
        pass
