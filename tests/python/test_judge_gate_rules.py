"""The gate `on` of a judge under all three of its readers: the check of a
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
    "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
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


def row(name, on, accepted_by=READERS):
    return pytest.param(on, accepted_by, id=name)


def matching(match, event="tool"):
    return [{"event": event, "match": match}]


# The schema describes the form of a gate, not its regular-expression
# literals: a literal that does not compile, or has flags outside i, m, s
# and u, passes the schema alone.
REGEX_RULES_OUTSIDE_THE_SCHEMA = ("schema",)

ROWS = [
    # the gate as a whole
    row("absent", REMOVE),
    row("null", None),
    row("empty mapping", {}),
    row("empty list", []),
    row("non-empty mapping", {"event": "message"}, NONE),
    row("text", "message", NONE),
    row("number", 5, NONE),
    row("boolean", True, NONE),
    # the entries and their event kinds
    row("message", [{"event": "message"}]),
    row("tool", [{"event": "tool"}]),
    row("feedback", [{"event": "feedback"}]),
    row("every kind", [{"event": "message"}, {"event": "tool"}, {"event": "feedback"}]),
    row("capital letter", [{"event": "Message"}], NONE),
    row("unknown event", [{"event": "chat"}], NONE),
    row("blank before the kind", [{"event": " message"}], NONE),
    row("event not a text", [{"event": 5}], NONE),
    row("event null", [{"event": None}], NONE),
    row("no event", [{"match": {}}], NONE),
    row("empty entry", [{}], NONE),
    row("entry not a mapping", ["message"], NONE),
    row("null entry", [None], NONE),
    row("a bad entry after good ones", [{"event": "feedback"}, {"event": "nope"}], NONE),
    row("extra matcher key", [{"event": "tool", "extra": 1}], NONE),
    row("extra key and unknown event", [{"event": "chat", "extra": 1}], NONE),
    # match
    row("empty match", matching({})),
    row("null match", matching(None), NONE),
    row("match a list", matching(["/a/"]), NONE),
    row("match a text", matching("text"), NONE),
    # the field paths of match
    row("plain path", matching({"text": "hello"})),
    row("dotted path", matching({"turn.role": "user"})),
    row("empty path", matching({"": 1}), NONE),
    row("environment", matching({"environment": "prod"}), NONE),
    row("runtime_group", matching({"runtime_group": "g"}), NONE),
    row("pattern_id", matching({"pattern_id": 1}), NONE),
    row("a.pattern_id", matching({"a.pattern_id": 1}), NONE),
    row("a.b.pattern_id", matching({"a.b.pattern_id": 1}), NONE),
    row(".pattern_id", matching({".pattern_id": 1}), NONE),
    row("a.environment", matching({"a.environment": 1})),
    row("environment.x", matching({"environment.x": 1})),
    row("runtime_group.x", matching({"runtime_group.x": 1})),
    row("Environment", matching({"Environment": 1})),
    row("pattern_id.x", matching({"pattern_id.x": 1})),
    row("pattern_id.", matching({"pattern_id.": 1})),
    row("my_pattern_id", matching({"my_pattern_id": 1})),
    row("a.my_pattern_id", matching({"a.my_pattern_id": 1})),
    row("a.pattern_idx", matching({"a.pattern_idx": 1})),
    row("a good path beside a platform one", matching({"environment": 1, "text": "x"}), NONE),
    # the values of match
    row("literal", matching({"text": "/abc/imsu"})),
    row("literals in nested lists", matching({"text": ["/x/", ["/y/s"]]})),
    row("literal inside a mapping", matching({"text": {"k": "/(/"}})),
    row("not a literal", matching({"text": "/("})),
    row("null and number values", matching({"a": None, "b": 3})),
    row("regex that does not compile", matching({"text": "/(/"}), REGEX_RULES_OUTSIDE_THE_SCHEMA),
    row("unsupported flag", matching({"text": "/abc/x"}), REGEX_RULES_OUTSIDE_THE_SCHEMA),
    row("repeated flag", matching({"text": "/abc/ii"}), REGEX_RULES_OUTSIDE_THE_SCHEMA),
    row("bad literal in a nested list", matching({"text": ["ok", ["/(?=a)/"]]}), REGEX_RULES_OUTSIDE_THE_SCHEMA),
]


def test_the_definition_around_the_gate_passes_every_reader():
    text = judge_yaml()
    assert (checked(text), parsed(text), conforms(json.loads(text), SCHEMA)) == (True, True, True)


@pytest.mark.parametrize(("on", "accepted_by"), ROWS)
def test_every_reader_takes_the_gate_alike(on, accepted_by):
    text = judge_yaml(on=on)
    outcome = {"check": checked(text), "parse": parsed(text), "schema": conforms(json.loads(text), SCHEMA)}
    assert outcome == {reader: reader in accepted_by for reader in READERS}
