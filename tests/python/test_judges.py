"""The strict judge parse and the judge definition schema, through the module."""

from __future__ import annotations

import json

import pytest
from conftest import sources_json
from judge_fixtures import REMOVE, judge_yaml

from orvane_recipe_check import _native


def parse(sources) -> list:
    return json.loads(_native.parse_judge_definitions_json(sources_json(sources)))


def parse_error(sources) -> str:
    with pytest.raises(ValueError) as info:
        _native.parse_judge_definitions_json(sources_json(sources))
    return str(info.value)


# --- results -----------------------------------------------------------------


def test_minimal_definition_is_written_with_its_defaults():
    text = _native.parse_judge_definitions_json(
        sources_json({"judges/a.yaml": "name: a\nllm:\n  model: m\ninstructions: grade\n"})
    )
    assert text == (
        '[{"source_path":"judges/a.yaml","definition":{"name":"a","on":{},"llm":{"provider":"openai",'
        '"model":"m","request":{"temperature":0.0},"transport":{"timeout_ms":60000,"max_retries":0,'
        '"max_retry_delay_ms":5000}},"instructions":"grade"}}]'
    )


def test_no_sources_give_an_empty_list():
    assert _native.parse_judge_definitions_json("[]") == "[]"


def test_fields_come_back_as_written():
    yaml = (
        "name: full\ndescription: ''\n"
        "on: [{match: {zone: [/a/i, 2]}, event: tool}]\n"
        "llm:\n  provider: ' openai '\n  model: m\n"
        "  request: {temperature: 1, max_tokens: 4096, reasoning_effort: low}\n"
        "  transport: {max_retries: 3}\n"
        "  local: {base_url: 'http://LocalHost:8080/v1', api_key_env: _KEY_1}\n"
        "instructions: |\n  grade\n"
    )
    [parsed] = parse({"x.yaml": yaml})
    assert parsed["definition"] == {
        "name": "full",
        "description": "",
        "on": [{"event": "tool", "match": {"zone": ["/a/i", 2]}}],
        "llm": {
            "provider": " openai ",
            "model": "m",
            "request": {"temperature": 1.0, "max_tokens": 4096, "reasoning_effort": "low"},
            "transport": {"timeout_ms": 60000, "max_retries": 3, "max_retry_delay_ms": 5000},
            "local": {"base_url": "http://LocalHost:8080/v1", "api_key_env": "_KEY_1"},
        },
        "instructions": "grade\n",
    }
    text = _native.parse_judge_definitions_json(sources_json({"x.yaml": yaml}))
    assert '"temperature":1.0,' in text


@pytest.mark.parametrize(
    ("on", "expected"),
    [("~", {}), ("{}", {}), ("[]", []), (None, {})],
)
def test_gate_always_applies_or_is_a_list(on, expected):
    yaml = judge_yaml() if on is None else judge_yaml()[:-1] + f', "on": {on}}}'
    assert parse({"a.yaml": yaml})[0]["definition"]["on"] == expected


def test_sources_are_taken_in_byte_order_of_their_paths():
    paths = [p["source_path"] for p in parse({
        "b.yaml": judge_yaml(name="b"),
        "B.yaml": judge_yaml(name="c"),
        "a.yaml": judge_yaml(name="a"),
    })]
    assert paths == ["B.yaml", "a.yaml", "b.yaml"]


def test_equal_paths_keep_their_input_order():
    same = [{"path": "j.yaml", "content": judge_yaml(name="one")}, {"path": "j.yaml", "content": judge_yaml(name="two")}]
    result = json.loads(_native.parse_judge_definitions_json(json.dumps(same)))
    assert [p["definition"]["name"] for p in result] == ["one", "two"]
    same[1]["content"] = judge_yaml(name="one")
    with pytest.raises(ValueError, match='^duplicate judge name "one"$'):
        _native.parse_judge_definitions_json(json.dumps(same))


# --- where a parse stops -----------------------------------------------------


def test_the_first_problem_in_path_order_is_reported():
    message = parse_error({"b.yaml": "a: [", "a.yaml": judge_yaml(name="Bad")})
    assert message == "judge YAML a.yaml judge name must use lowercase kebab-case"


def test_duplicate_names_name_neither_path():
    assert parse_error({"a.yaml": judge_yaml(), "b.yaml": judge_yaml()}) == 'duplicate judge name "grader"'


@pytest.mark.parametrize(
    ("content", "expected"),
    [
        ("", "parsing judge YAML j.yaml: unexpected end of input"),
        ("# just a comment\n", "parsing judge YAML j.yaml: unexpected end of input"),
        ("~", "parsing judge YAML j.yaml: error: line 1 column 1: missing field `name`\n"),
        ("name: a\nllm: {model: m}\ntemperature: 1\n", "parsing judge YAML j.yaml: error: line 3 column 1: unknown field "
         "`temperature`, expected one of judge, name, description, on, llm, instructions\n"),
    ],
)
def test_reader_failures_are_wrapped_with_the_path(content, expected):
    message = parse_error({"j.yaml": content})
    assert message.startswith(expected)
    assert message == expected or " --> <input>:" in message


# --- field rules, in the order they are tested --------------------------------

LABEL = "judge YAML j.yaml "


@pytest.mark.parametrize(
    ("changes", "problem"),
    [
        # name
        ({"name": " \t "}, "has an empty judge name"),
        ({"name": " grader"}, "judge name must use lowercase kebab-case"),
        ({"name": "Grader"}, "judge name must use lowercase kebab-case"),
        ({"name": "a--b"}, "judge name must use lowercase kebab-case"),
        ({"name": "-a"}, "judge name must use lowercase kebab-case"),
        ({"name": "a-"}, "judge name must use lowercase kebab-case"),
        ({"name": "a" * 256}, "has a judge name longer than 255 characters"),
        # description and instructions
        ({"description": "\u00e9" * 2001}, "has a description longer than 2000 characters"),
        ({"instructions": REMOVE}, "has empty instructions"),
        ({"instructions": None}, "has empty instructions"),
        ({"instructions": " \n\u3000"}, "has empty instructions"),
        # provider and model
        ({"llm_provider": "OpenAI"}, "has invalid llm.provider"),
        ({"llm_provider": ""}, "has invalid llm.provider"),
        ({"llm_provider": "p" * 65}, "has invalid llm.provider"),
        ({"llm_provider": "a_b"}, "has invalid llm.provider"),
        ({"llm_model": " "}, "has invalid llm.model"),
        ({"llm_model": "m" * 256}, "has invalid llm.model"),
        ({"llm_model": " m"}, "has invalid llm.model"),
        ({"llm_model": "m\n"}, "has invalid llm.model"),
        # request
        ({"llm_request": {"temperature": 2.0000001}}, "llm.request.temperature must be between 0 and 2"),
        ({"llm_request": {"temperature": -0.5}}, "llm.request.temperature must be between 0 and 2"),
        ({"llm_request": {"max_tokens": 0}}, "llm.request.max_tokens must be between 1 and 131072"),
        ({"llm_request": {"max_tokens": 131073}}, "llm.request.max_tokens must be between 1 and 131072"),
        ({"llm_request": {"reasoning_effort": "v2"}}, "has invalid llm.request.reasoning_effort"),
        ({"llm_request": {"reasoning_effort": ""}}, "has invalid llm.request.reasoning_effort"),
        # transport
        ({"llm_transport": {"timeout_ms": 0}}, "llm.transport.timeout_ms must be between 1 and 600000"),
        ({"llm_transport": {"timeout_ms": 600001}}, "llm.transport.timeout_ms must be between 1 and 600000"),
        ({"llm_transport": {"max_retries": 11}}, "llm.transport.max_retries exceeds the limit of 10"),
        ({"llm_transport": {"max_retry_delay_ms": 60001}},
         "llm.transport.max_retry_delay_ms exceeds the 60000 millisecond limit"),
        # an earlier rule wins over a later one
        ({"name": "A", "instructions": REMOVE}, "judge name must use lowercase kebab-case"),
        ({"llm_model": " ", "llm_transport": {"timeout_ms": 0}}, "has invalid llm.model"),
    ],
)
def test_field_rules(changes, problem):
    assert parse_error({"j.yaml": judge_yaml(**changes)}) == LABEL + problem


@pytest.mark.parametrize(
    "changes",
    [
        {"name": "a" * 255},
        {"name": "a1-2b"},
        {"description": "\u00e9" * 2000},
        {"llm_provider": " openai "},
        {"llm_provider": "p" * 64},
        {"llm_model": "m" * 255},
        {"llm_request": {"temperature": 2, "max_tokens": 131072, "reasoning_effort": "very-high"}},
        {"llm_request": {"temperature": 0, "max_tokens": 1}},
        {"llm_transport": {"timeout_ms": 600000, "max_retries": 10, "max_retry_delay_ms": 60000}},
        {"llm_transport": {"max_retries": 0, "max_retry_delay_ms": 0}},
    ],
)
def test_values_at_the_limits_pass(changes):
    assert len(parse({"j.yaml": judge_yaml(**changes)})) == 1


@pytest.mark.parametrize("value", [".inf", "-.Inf", ".NaN"])
def test_non_finite_temperatures_pass_the_reader_but_not_the_rule(value):
    yaml = f"name: a\nllm: {{model: m, request: {{temperature: {value}}}}}\ninstructions: x\n"
    assert parse_error({"j.yaml": yaml}) == LABEL + "llm.request.temperature must be between 0 and 2"


def test_negative_zero_temperature_passes_and_keeps_its_sign():
    text = _native.parse_judge_definitions_json(
        sources_json({"j.yaml": judge_yaml(llm_request={"temperature": -0.0})})
    )
    assert '"temperature":-0.0' in text


# --- local endpoint ------------------------------------------------------------


def local(base_url: str, api_key_env: str = "KEY") -> str:
    return judge_yaml(llm_local={"base_url": base_url, "api_key_env": api_key_env})


@pytest.mark.parametrize(
    "base_url",
    [
        "https://models.example.com/v1",
        "http://localhost",
        "http://LOCALHOST:8080/v1",
        "http://127.0.0.1:1234/",
        "http://0x7f.1/",
        "http://[::1]:8000/v1",
        "http://[0:0::1]/",
    ],
)
def test_base_urls_that_pass(base_url):
    assert len(parse({"j.yaml": local(base_url)})) == 1


@pytest.mark.parametrize(
    ("base_url", "problem"),
    [
        ("models.example.com/v1", "has invalid llm.local.base_url: relative URL without a base"),
        ("", "has invalid llm.local.base_url: relative URL without a base"),
        ("http://exa mple.com", "has invalid llm.local.base_url: invalid domain character"),
        ("http://host:99999", "has invalid llm.local.base_url: invalid port number"),
        ("ftp://example.com", "llm.local.base_url must be an HTTP(S) URL with a host"),
        ("mailto:someone@example.com", "llm.local.base_url must be an HTTP(S) URL with a host"),
        ("https://user@example.com", "llm.local.base_url must not contain credentials"),
        ("https://:secret@example.com", "llm.local.base_url must not contain credentials"),
        ("https://example.com/v1?", "llm.local.base_url must not contain a query or fragment"),
        ("https://example.com/v1#", "llm.local.base_url must not contain a query or fragment"),
        ("http://127.0.0.2", "llm.local.base_url must use HTTPS outside localhost"),
        ("http://localhost.example.com", "llm.local.base_url must use HTTPS outside localhost"),
        ("http://[::2]", "llm.local.base_url must use HTTPS outside localhost"),
    ],
)
def test_base_urls_that_fail(base_url, problem):
    assert parse_error({"j.yaml": local(base_url)}) == LABEL + problem


@pytest.mark.parametrize(("name", "passes"), [("_Key_9", True), ("k", True), ("9KEY", False), ("A-B", False),
                                               ("", False), ("K\u00c9Y", False)])
def test_api_key_env_is_an_identifier(name, passes):
    source = {"j.yaml": local("https://example.com", name)}
    if passes:
        assert len(parse(source)) == 1
    else:
        assert parse_error(source) == LABEL + "has invalid llm.local.api_key_env"


# --- gate ----------------------------------------------------------------------


def gate(on) -> dict:
    return {"j.yaml": judge_yaml(on=on)}


@pytest.mark.parametrize(
    ("on", "message"),
    [
        ({"event": "message"}, "judge `on` must be a list of event matchers"),
        ("message", "judge `on` must be a list of event matchers"),
        (5, "judge `on` must be a list of event matchers"),
        ([{"event": "Message"}], 'unknown judge gate event "Message"'),
        ([{"event": "tab\there\u0301"}], 'unknown judge gate event "tab\\there\\u{301}"'),
        ([{"event": 5}], "each `on` entry must be `{ event, match? }`"),
        ([{"match": {}}], "each `on` entry must be `{ event, match? }`"),
        (["message"], "each `on` entry must be `{ event, match? }`"),
        ([{"event": "chat", "extra": 1}], 'unknown judge gate event "chat"'),
        ([{"event": "tool", "extra": 1}], "unknown key in judge gate event matcher"),
        ([{"event": "tool", "match": None}], "`match` must be a mapping of field paths to values"),
        ([{"event": "tool", "match": ["/a/"]}], "`match` must be a mapping of field paths to values"),
        ([{"event": "tool", "match": {"": 1}}], "judge gate match field paths must not be empty"),
        ([{"event": "tool", "match": {"zone": "/(/", "environment": 1}}],
         'judge gate field "environment" is automatic platform context; gate on conversation content'),
        ([{"event": "tool", "match": {"runtime_group": 1}}],
         'judge gate field "runtime_group" is automatic platform context; gate on conversation content'),
        ([{"event": "tool", "match": {"pattern_id": 1}}], "judge gate must not reference pattern_id"),
        ([{"event": "tool", "match": {"turn.pattern_id": 1}}], "judge gate must not reference pattern_id"),
        # the first failing entry, in order
        ([{"event": "feedback"}, {"event": "nope"}, 1], 'unknown judge gate event "nope"'),
    ],
)
def test_gate_rules(on, message):
    assert parse_error(gate(on)) == message


def test_gate_fields_that_merely_mention_platform_words_pass():
    match = {"pattern_id.kind": 1, "my_pattern_id": 2, "a.environment": 3, "runtime_group.x": 4}
    [parsed] = parse(gate([{"event": "message", "match": match}, {"event": "tool"}]))
    assert parsed["definition"]["on"][0]["match"] == match


@pytest.mark.parametrize(
    "value",
    ["/abc/", "/abc/imsu", "//", "/abc", "/", "/a/b/i", "plain text", ["/x/", ["/y/s"]], {"k": "/(/"}, None, 3],
)
def test_match_values_that_pass(value):
    assert len(parse(gate([{"event": "tool", "match": {"field": value}}]))) == 1


@pytest.mark.parametrize(
    ("value", "message"),
    [
        ("/abc/x", 'unsupported regex flags in "/abc/x"; contract 1 supports i, m, s, and u'),
        ("/a/xii", 'unsupported regex flags in "/a/xii"; contract 1 supports i, m, s, and u'),
        ("/abc/ii", 'duplicate regex flag in "/abc/ii"'),
        ("/abc/msm", 'duplicate regex flag in "/abc/msm"'),
        ("/(/", 'invalid regex "/(/": regex parse error:\n    (\n    ^\nerror: unclosed group'),
        (["ok", ["/(?=a)/"]], 'invalid regex "/(?=a)/": regex parse error:\n'),
    ],
)
def test_match_values_that_fail(value, message):
    assert parse_error(gate([{"event": "tool", "match": {"field": value}}])).startswith(message)


# --- schema ----------------------------------------------------------------------

SCHEMA_REF = "#/$defs/"

EXPECTED_SCHEMA = {
    "$defs": {
        "JudgeLlmConfig": {
            "additionalProperties": False,
            "properties": {
                "local": {
                    "anyOf": [{"$ref": SCHEMA_REF + "JudgeLlmLocal"}, {"type": "null"}],
                    "description": "Optional OpenAI-compatible local/self-hosted endpoint.",
                },
                "model": {
                    "description": "Model name. Required and non-empty (at most 255 bytes), with no\n"
                    "surrounding whitespace.",
                    "maxLength": 255,
                    "minLength": 1,
                    "pattern": "^\\S([\\s\\S]*\\S)?$",
                    "type": "string",
                },
                "provider": {
                    "default": "openai",
                    "description": "Provider slug (lowercase ASCII, digits, and `-`). Defaults to `openai`.",
                    "pattern": "^[a-z0-9-]{1,64}$",
                    "type": "string",
                },
                "request": {"$ref": SCHEMA_REF + "JudgeLlmRequest", "default": {"temperature": 0.0}},
                "transport": {
                    "$ref": SCHEMA_REF + "JudgeLlmTransport",
                    "default": {"max_retries": 0, "max_retry_delay_ms": 5000, "timeout_ms": 60000},
                },
            },
            "required": ["model"],
            "type": "object",
        },
        "JudgeLlmLocal": {
            "additionalProperties": False,
            "properties": {
                "api_key_env": {
                    "description": "Environment variable naming the API key (identifier characters only).",
                    "pattern": "^[A-Za-z_][A-Za-z0-9_]*$",
                    "type": "string",
                },
                "base_url": {
                    "description": "HTTP(S) base URL; HTTPS required outside loopback. No credentials,\n"
                    "query, or fragment.",
                    "pattern": "^https?://\\S+$",
                    "type": "string",
                },
            },
            "required": ["base_url", "api_key_env"],
            "type": "object",
        },
        "JudgeLlmRequest": {
            "additionalProperties": False,
            "properties": {
                "max_tokens": {
                    "description": "Maximum output tokens (1..=131072).",
                    "format": "uint64",
                    "maximum": 131072,
                    "minimum": 1,
                    "type": ["integer", "null"],
                },
                "reasoning_effort": {
                    "description": "Reasoning effort hint (lowercase ASCII and `-`).",
                    "pattern": "^[a-z-]{1,64}$",
                    "type": ["string", "null"],
                },
                "temperature": {
                    "default": 0.0,
                    "description": "Sampling temperature between 0 and 2. Defaults to 0.",
                    "format": "double",
                    "maximum": 2.0,
                    "minimum": 0.0,
                    "type": "number",
                },
            },
            "type": "object",
        },
        "JudgeLlmTransport": {
            "additionalProperties": False,
            "properties": {
                "max_retries": {
                    "default": 0,
                    "description": "Retry attempts (0..=10). Defaults to 0.",
                    "format": "uint64",
                    "maximum": 10,
                    "minimum": 0,
                    "type": "integer",
                },
                "max_retry_delay_ms": {
                    "default": 5000,
                    "description": "Exponential backoff cap in milliseconds (..=60000). Defaults to 5000.",
                    "format": "uint64",
                    "maximum": 60000,
                    "minimum": 0,
                    "type": "integer",
                },
                "timeout_ms": {
                    "default": 60000,
                    "description": "Request timeout in milliseconds (1..=600000). Defaults to 60000.",
                    "format": "uint64",
                    "maximum": 600000,
                    "minimum": 1,
                    "type": "integer",
                },
            },
            "type": "object",
        },
    },
    "$schema": "https://json-schema.org/draft/2020-12/schema",
    "additionalProperties": False,
    "description": "One authored judge definition, in its normalized spec form.",
    "properties": {
        "description": {
            "description": "Optional human description (at most 2000 characters).",
            "maxLength": 2000,
            "type": ["string", "null"],
        },
        "instructions": {
            "description": "The grading rubric. Required and non-empty.",
            "minLength": 1,
            "pattern": "\\S",
            "type": "string",
        },
        "llm": {"$ref": SCHEMA_REF + "JudgeLlmConfig", "description": "Model configuration used to run the judge."},
        "name": {
            "description": "Unique judge name within the recipe (at most 255 characters).",
            "maxLength": 255,
            "pattern": "\\S",
            "type": "string",
        },
        "on": {
            "anyOf": [
                {"maxProperties": 0, "type": "object"},
                {"type": "null"},
                {
                    "items": {
                        "additionalProperties": False,
                        "properties": {
                            "event": {"enum": ["message", "tool", "feedback"], "type": "string"},
                            "match": {
                                "additionalProperties": True,
                                "propertyNames": {
                                    "allOf": [
                                        {"minLength": 1},
                                        {"not": {"enum": ["environment", "runtime_group"]}},
                                        {"not": {"pattern": "(?:^|\\.)pattern_id$"}},
                                    ]
                                },
                                "type": "object",
                            },
                        },
                        "required": ["event"],
                        "type": "object",
                    },
                    "type": "array",
                },
            ],
            "default": None,
            "description": "Applicability gate: `{}` (always) or a list of\n`{ event, match? }` matchers where "
            "`event` is one of\n`message`, `tool`, or `feedback`.",
        },
    },
    "required": ["name", "llm", "instructions"],
    "title": "JudgeDefinition",
    "type": "object",
}


def _ordered(value):
    """The value with every object's keys in ascending order, as it must be printed."""
    if isinstance(value, dict):
        return {key: _ordered(value[key]) for key in sorted(value)}
    if isinstance(value, list):
        return [_ordered(item) for item in value]
    return value


def test_schema_is_the_document_printed_with_two_spaces():
    text = _native.judge_definition_schema_json()
    assert json.loads(text) == EXPECTED_SCHEMA
    assert text == json.dumps(_ordered(EXPECTED_SCHEMA), indent=2, ensure_ascii=False)
    assert len(text.encode()) == 6196
    assert text.count("\n") + 1 == 226
    assert text.endswith("}") and not text.endswith("\n")


def test_schema_prints_floating_bounds_with_a_fraction():
    text = _native.judge_definition_schema_json()
    assert '"maximum": 2.0,' in text and '"minimum": 0.0,' in text and '"default": 0.0,' in text
    assert '"maximum": 10,' in text


def test_schema_is_the_same_on_every_call():
    assert _native.judge_definition_schema_json() == _native.judge_definition_schema_json()
