"""The fields of a judge (its gate `on`, its name, its description and its
model settings `llm`) under all three of its readers: the check of a
Recipe's judge files, the strict parse and the judge definition schema. One
table of values; a row names the readers that accept it, and all three agree
unless the row says why not."""

from __future__ import annotations

import json
import re

import pytest
from conftest import snapshot_json, sources_json
from judge_fixtures import REMOVE, judge_yaml

from orvane_recipe_check import _native

SCHEMA = json.loads(_native.judge_definition_schema_json())

READERS = ("check", "parse", "schema")
NONE = ()


def checked(text: str) -> bool:
    """No judge finding for a Recipe that holds the judge alone."""
    report = json.loads(_native.check_recipe_files_json(snapshot_json({"judges/j.yaml": text})))
    return not [d for d in report["diagnostics"] if d["code"].startswith("judge.")]


def parsed(text: str) -> bool:
    try:
        _native.parse_judge_definitions_json(sources_json({"j.yaml": text}))
    except ValueError:
        return False
    return True


# The schema's keywords, as much of JSON Schema as the judge schema uses.
# Each applies to values of one kind and lets the others pass. The texts
# tested hold no line feed, where re's $ would differ from the schema's.
TYPES = {
    "null": lambda v: v is None,
    "boolean": lambda v: isinstance(v, bool),
    "object": lambda v: isinstance(v, dict),
    "array": lambda v: isinstance(v, list),
    "string": lambda v: isinstance(v, str),
    # An integer is any number without a fraction, 5.0 as well.
    "integer": lambda v: (isinstance(v, int) and not isinstance(v, bool)) or (isinstance(v, float) and v.is_integer()),
    "number": lambda v: isinstance(v, (int, float)) and not isinstance(v, bool),
}
KEYWORDS = {
    "$ref": lambda v, rule, s: conforms(v, SCHEMA["$defs"][rule.removeprefix("#/$defs/")]),
    "type": lambda v, rule, s: any(TYPES[t](v) for t in ([rule] if isinstance(rule, str) else rule)),
    "enum": lambda v, rule, s: any(type(e) is type(v) and e == v for e in rule),
    "anyOf": lambda v, rule, s: any(conforms(v, r) for r in rule),
    "allOf": lambda v, rule, s: all(conforms(v, r) for r in rule),
    "not": lambda v, rule, s: not conforms(v, rule),
    "minLength": lambda v, rule, s: not isinstance(v, str) or len(v) >= rule,
    "maxLength": lambda v, rule, s: not isinstance(v, str) or len(v) <= rule,
    "pattern": lambda v, rule, s: not isinstance(v, str) or re.search(rule, v) is not None,
    "minimum": lambda v, rule, s: not TYPES["number"](v) or v >= rule,
    "maximum": lambda v, rule, s: not TYPES["number"](v) or v <= rule,
    "items": lambda v, rule, s: not isinstance(v, list) or all(conforms(x, rule) for x in v),
    "maxProperties": lambda v, rule, s: not isinstance(v, dict) or len(v) <= rule,
    "required": lambda v, rule, s: not isinstance(v, dict) or all(k in v for k in rule),
    "properties": lambda v, rule, s: (
        not isinstance(v, dict) or all(conforms(v[k], r) for k, r in rule.items() if k in v)
    ),
    "additionalProperties": lambda v, rule, s: (
        not isinstance(v, dict) or rule or all(k in s.get("properties", {}) for k in v)
    ),
    "propertyNames": lambda v, rule, s: not isinstance(v, dict) or all(conforms(k, rule) for k in v),
}
NOT_TESTS = {"$schema", "$defs", "title", "description", "default", "format"}


def conforms(value, schema) -> bool:
    unknown = schema.keys() - KEYWORDS.keys() - NOT_TESTS
    assert not unknown, f"keywords this test does not know: {unknown}"
    return all(test(value, schema[key], schema) for key, test in KEYWORDS.items() if key in schema)


def rows_of(field):
    """The row maker of one field, named as judge_yaml names it (llm_provider
    is provider inside llm): row(case, value, accepted_by, **other_changes)
    is the definition with that value in the field."""

    def row(case, value, accepted_by=READERS, **other_changes):
        label = field.replace("llm_", "llm.")
        return pytest.param({field: value, **other_changes}, accepted_by, id=f"{label}: {case}")

    return row


def matching(match, event="tool"):
    return [{"event": event, "match": match}]


# The schema describes the form of a gate, not its regular-expression
# literals: a literal that does not compile, or has flags outside i, m, s
# and u, passes the schema alone.
REGEX_RULES_OUTSIDE_THE_SCHEMA = ("schema",)

on = rows_of("on")
name = rows_of("name")
description = rows_of("description")
llm = rows_of("llm")
provider = rows_of("llm_provider")
model = rows_of("llm_model")
request = rows_of("llm_request")
transport = rows_of("llm_transport")
local = rows_of("llm_local")

# The strict parse reads a text field from any scalar, so the number 42 or
# true is the text it is written as, and reads numbers from their texts,
# quoted or not; the check and the schema take the value's own kind.
SCALARS_READ_AS_TEXT = ("parse",)
# The strict parse tests the provider trimmed (and returns it as written);
# the check and the schema test it as written.
PROVIDER_TRIMMED = ("parse",)
# A null request or transport gives the strict parse the record's defaults;
# the check and the schema want a mapping.
NULL_RECORD_IS_DEFAULTS = ("parse",)
# The schema asks of a name only a non-blank character and a length, not
# lowercase kebab-case.
NAME_FORM_OUTSIDE_THE_SCHEMA = ("schema",)
# The older key `judge` stands for `name` in both readers; the schema knows
# `name` alone.
LEGACY_NAME_KEY = ("check", "parse")
# The readers limit a model to 255 bytes, the schema to 255 characters.
SCHEMA_COUNTS_CHARACTERS = ("schema",)
# JSON Schema's integer is any number without a fraction; the readers want
# an integer as written.
SCHEMA_INTEGER_WITHOUT_FRACTION = ("schema",)
# The schema's base_url is any http:// or https:// text without blanks: the
# loopback rule, credentials, query and fragment are the readers' alone.
URL_RULES_OUTSIDE_THE_SCHEMA = ("schema",)
# The URL parser lower-cases the scheme and reads a special scheme without
# its slashes; the schema's pattern wants http:// or https:// as written.
URL_AS_PARSED = ("check", "parse")

ENDPOINT = {"base_url": "https://models.example.com/v1", "api_key_env": "MODEL_KEY"}


def endpoint(base_url=ENDPOINT["base_url"], api_key_env=ENDPOINT["api_key_env"]):
    return {k: v for k, v in {"base_url": base_url, "api_key_env": api_key_env}.items() if v is not REMOVE}


ROWS = [
    # the gate as a whole
    on("absent", REMOVE),
    on("null", None),
    on("empty mapping", {}),
    on("empty list", []),
    on("non-empty mapping", {"event": "message"}, NONE),
    on("text", "message", NONE),
    on("number", 5, NONE),
    on("boolean", True, NONE),
    # the entries and their event kinds
    on("message", [{"event": "message"}]),
    on("tool", [{"event": "tool"}]),
    on("feedback", [{"event": "feedback"}]),
    on("every kind", [{"event": "message"}, {"event": "tool"}, {"event": "feedback"}]),
    on("capital letter", [{"event": "Message"}], NONE),
    on("unknown event", [{"event": "chat"}], NONE),
    on("blank before the kind", [{"event": " message"}], NONE),
    on("event not a text", [{"event": 5}], NONE),
    on("event null", [{"event": None}], NONE),
    on("no event", [{"match": {}}], NONE),
    on("empty entry", [{}], NONE),
    on("entry not a mapping", ["message"], NONE),
    on("null entry", [None], NONE),
    on("a bad entry after good ones", [{"event": "feedback"}, {"event": "nope"}], NONE),
    on("extra matcher key", [{"event": "tool", "extra": 1}], NONE),
    on("extra key and unknown event", [{"event": "chat", "extra": 1}], NONE),
    # match
    on("empty match", matching({})),
    on("null match", matching(None), NONE),
    on("match a list", matching(["/a/"]), NONE),
    on("match a text", matching("text"), NONE),
    # the field paths of match
    on("plain path", matching({"text": "hello"})),
    on("dotted path", matching({"turn.role": "user"})),
    on("empty path", matching({"": 1}), NONE),
    on("environment", matching({"environment": "prod"}), NONE),
    on("runtime_group", matching({"runtime_group": "g"}), NONE),
    on("pattern_id", matching({"pattern_id": 1}), NONE),
    on("a.pattern_id", matching({"a.pattern_id": 1}), NONE),
    on("a.b.pattern_id", matching({"a.b.pattern_id": 1}), NONE),
    on(".pattern_id", matching({".pattern_id": 1}), NONE),
    on("a.environment", matching({"a.environment": 1})),
    on("environment.x", matching({"environment.x": 1})),
    on("runtime_group.x", matching({"runtime_group.x": 1})),
    on("Environment", matching({"Environment": 1})),
    on("pattern_id.x", matching({"pattern_id.x": 1})),
    on("pattern_id.", matching({"pattern_id.": 1})),
    on("my_pattern_id", matching({"my_pattern_id": 1})),
    on("a.my_pattern_id", matching({"a.my_pattern_id": 1})),
    on("a.pattern_idx", matching({"a.pattern_idx": 1})),
    on("a good path beside a platform one", matching({"environment": 1, "text": "x"}), NONE),
    # the values of match
    on("literal", matching({"text": "/abc/imsu"})),
    on("literals in nested lists", matching({"text": ["/x/", ["/y/s"]]})),
    on("literal inside a mapping", matching({"text": {"k": "/(/"}})),
    on("not a literal", matching({"text": "/("})),
    on("null and number values", matching({"a": None, "b": 3})),
    on("regex that does not compile", matching({"text": "/(/"}), REGEX_RULES_OUTSIDE_THE_SCHEMA),
    on("unsupported flag", matching({"text": "/abc/x"}), REGEX_RULES_OUTSIDE_THE_SCHEMA),
    on("repeated flag", matching({"text": "/abc/ii"}), REGEX_RULES_OUTSIDE_THE_SCHEMA),
    on("bad literal in a nested list", matching({"text": ["ok", ["/(?=a)/"]]}), REGEX_RULES_OUTSIDE_THE_SCHEMA),
    # name
    name("kebab-case", "grader-2"),
    name("255 characters", "a" * 255),
    name("256 characters", "a" * 256, NONE),
    name("absent", REMOVE, NONE),
    name("null", None, NONE),
    name("blank", "   ", NONE),
    name("a list", ["grader"], NONE),
    name("number", 42, SCALARS_READ_AS_TEXT),
    name("boolean", True, SCALARS_READ_AS_TEXT),
    name("blank before", " grader", NAME_FORM_OUTSIDE_THE_SCHEMA),
    name("capital letter", "Grader", NAME_FORM_OUTSIDE_THE_SCHEMA),
    name("two dashes in a row", "a--b", NAME_FORM_OUTSIDE_THE_SCHEMA),
    name("legacy key judge alone", REMOVE, LEGACY_NAME_KEY, judge="grader"),
    name("name and judge", "grader", NONE, judge="grader"),
    # description
    description("absent", REMOVE),
    description("null", None),
    description("empty", ""),
    description("2000 two-byte characters", "\u00e9" * 2000),
    description("2000 four-byte characters", "\U0001f600" * 2000),
    description("2001 characters", "d" * 2001, NONE),
    description("a list", ["d"], NONE),
    description("a mapping", {"d": 1}, NONE),
    description("number", 5, SCALARS_READ_AS_TEXT),
    # llm as a whole
    llm("absent", REMOVE, NONE),
    llm("null", None, NONE),
    llm("empty mapping", {}, NONE),
    llm("text", "m", NONE),
    llm("every field", {"provider": "openai", "model": "m", "request": {}, "transport": {}, "local": ENDPOINT}),
    llm("unknown field", {"model": "m", "top_p": 1}, NONE),
    # llm.provider
    provider("absent", REMOVE),
    provider("slug", "my-provider-2"),
    provider("64 bytes", "p" * 64),
    provider("65 bytes", "p" * 65, NONE),
    provider("empty", "", NONE),
    provider("null", None, NONE),
    provider("capital letter", "OpenAI", NONE),
    provider("blanks around", " openai ", PROVIDER_TRIMMED),
    provider("number", 5, SCALARS_READ_AS_TEXT),
    # llm.model
    model("with a slash and a blank inside", "openai/gpt 4o"),
    model("255 bytes", "m" * 255),
    model("256 bytes", "m" * 256, NONE),
    model("absent", REMOVE, NONE),
    model("null", None, NONE),
    model("empty", "", NONE),
    model("blank before", " m", NONE),
    model("blank after", "m ", NONE),
    model("ideographic space before", "\u3000m", NONE),
    model("128 two-byte characters", "\u00e9" * 128, SCHEMA_COUNTS_CHARACTERS),
    model("number", 42, SCALARS_READ_AS_TEXT),
    # llm.request
    request("absent", REMOVE),
    request("empty mapping", {}),
    request("null", None, NULL_RECORD_IS_DEFAULTS),
    request("text", "low", NONE),
    request("unknown field", {"top_p": 1}, NONE),
    request("temperature 0", {"temperature": 0}),
    request("temperature 2", {"temperature": 2}),
    request("temperature 0.7", {"temperature": 0.7}),
    request("temperature -0.0", {"temperature": -0.0}),
    request("temperature 2.5", {"temperature": 2.5}, NONE),
    request("temperature -0.5", {"temperature": -0.5}, NONE),
    request("temperature null", {"temperature": None}, NONE),
    request("temperature boolean", {"temperature": True}, NONE),
    request("temperature quoted", {"temperature": "0.5"}, SCALARS_READ_AS_TEXT),
    request("max_tokens 1", {"max_tokens": 1}),
    request("max_tokens 131072", {"max_tokens": 131072}),
    request("max_tokens null", {"max_tokens": None}),
    request("max_tokens 0", {"max_tokens": 0}, NONE),
    request("max_tokens 131073", {"max_tokens": 131073}, NONE),
    request("max_tokens -1", {"max_tokens": -1}, NONE),
    request("max_tokens quoted", {"max_tokens": "4096"}, SCALARS_READ_AS_TEXT),
    request("max_tokens 4096.0", {"max_tokens": 4096.0}, SCHEMA_INTEGER_WITHOUT_FRACTION),
    request("reasoning_effort", {"reasoning_effort": "very-high"}),
    request("reasoning_effort null", {"reasoning_effort": None}),
    request("reasoning_effort 64 bytes", {"reasoning_effort": "r" * 64}),
    request("reasoning_effort 65 bytes", {"reasoning_effort": "r" * 65}, NONE),
    request("reasoning_effort empty", {"reasoning_effort": ""}, NONE),
    request("reasoning_effort digit", {"reasoning_effort": "high2"}, NONE),
    request("reasoning_effort blank before", {"reasoning_effort": " low"}, NONE),
    # llm.transport
    transport("absent", REMOVE),
    transport("empty mapping", {}),
    transport("null", None, NULL_RECORD_IS_DEFAULTS),
    transport("unknown field", {"retries": 1}, NONE),
    transport("bounds", {"timeout_ms": 1, "max_retries": 0, "max_retry_delay_ms": 0}),
    transport("other bounds", {"timeout_ms": 600000, "max_retries": 10, "max_retry_delay_ms": 60000}),
    transport("timeout_ms 0", {"timeout_ms": 0}, NONE),
    transport("timeout_ms 600001", {"timeout_ms": 600001}, NONE),
    transport("timeout_ms null", {"timeout_ms": None}, NONE),
    transport("max_retries 11", {"max_retries": 11}, NONE),
    transport("max_retry_delay_ms 60001", {"max_retry_delay_ms": 60001}, NONE),
    transport("timeout_ms quoted", {"timeout_ms": "1000"}, SCALARS_READ_AS_TEXT),
    transport("timeout_ms 1000.0", {"timeout_ms": 1000.0}, SCHEMA_INTEGER_WITHOUT_FRACTION),
    # llm.local
    local("absent", REMOVE),
    local("null", None),
    local("https endpoint", ENDPOINT),
    local("empty mapping", {}, NONE),
    local("text", "https://models.example.com", NONE),
    local("unknown field", {**ENDPOINT, "token": "t"}, NONE),
    local("http to localhost with a port and a path", endpoint("http://LocalHost:8080/v1")),
    local("http to 127.0.0.1", endpoint("http://127.0.0.1")),
    local("http to 127.0.0.1 in hexadecimal", endpoint("http://0x7f.1")),
    local("http to ::1", endpoint("http://[::1]:1234")),
    local("no base_url", endpoint(base_url=REMOVE), NONE),
    local("base_url null", endpoint(None), NONE),
    local("base_url a number", endpoint(5), NONE),
    local("not a URL", endpoint("models example"), NONE),
    local("empty host", endpoint("https://"), NONE),
    local("blank in the host", endpoint("https://exa mple.com"), NONE),
    local("ftp", endpoint("ftp://models.example.com"), NONE),
    local("http to 127.0.0.2", endpoint("http://127.0.0.2"), URL_RULES_OUTSIDE_THE_SCHEMA),
    local("http to another host", endpoint("http://models.example.com"), URL_RULES_OUTSIDE_THE_SCHEMA),
    local("user name", endpoint("https://user@models.example.com"), URL_RULES_OUTSIDE_THE_SCHEMA),
    local("password", endpoint("https://:secret@models.example.com"), URL_RULES_OUTSIDE_THE_SCHEMA),
    local("empty query", endpoint("https://models.example.com/?"), URL_RULES_OUTSIDE_THE_SCHEMA),
    local("empty fragment", endpoint("https://models.example.com/#"), URL_RULES_OUTSIDE_THE_SCHEMA),
    local("capital scheme", endpoint("HTTPS://models.example.com"), URL_AS_PARSED),
    local("scheme without slashes", endpoint("https:models.example.com"), URL_AS_PARSED),
    local("api_key_env with underscore and digits", endpoint(api_key_env="_MODEL_KEY_2")),
    local("no api_key_env", endpoint(api_key_env=REMOVE), NONE),
    local("api_key_env null", endpoint(api_key_env=None), NONE),
    local("api_key_env empty", endpoint(api_key_env=""), NONE),
    local("api_key_env digit first", endpoint(api_key_env="2KEY"), NONE),
    local("api_key_env dash", endpoint(api_key_env="MODEL-KEY"), NONE),
]


def test_the_base_definition_passes_every_reader():
    text = judge_yaml()
    assert (checked(text), parsed(text), conforms(json.loads(text), SCHEMA)) == (True, True, True)


@pytest.mark.parametrize(("changes", "accepted_by"), ROWS)
def test_every_reader_takes_the_field_alike(changes, accepted_by):
    text = judge_yaml(**changes)
    outcome = {"check": checked(text), "parse": parsed(text), "schema": conforms(json.loads(text), SCHEMA)}
    assert outcome == {reader: reader in accepted_by for reader in READERS}
