"""Templates as Python sees them: parsing template.yaml, resolving supplied
values and rendering a template repository snapshot."""

from __future__ import annotations

import json

import pytest

from conftest import snapshot_json
from orvane_recipe_check import _native

EMPTY_MANIFEST = '{"version":1,"name":null,"description":null,"variables":[]}'


def parse(text: str):
    return json.loads(_native.parse_template_manifest_json(text))


def failure(call) -> str:
    with pytest.raises(ValueError) as caught:
        call()
    return str(caught.value)


def resolve(manifest: str, supplied: dict[str, str]) -> str:
    return _native.resolve_template_variables_json(manifest, json.dumps(supplied))


def render(files, values, directories=()):
    result = _native.render_template_json(snapshot_json(files, directories), json.dumps(values))
    return json.loads(result)


# ---- The manifest and its JSON form ----------------------------------------------


@pytest.mark.parametrize("text", ["", "~", "NULL", "null\n", "# only a comment\n", "--- ~\n", "!!null ''"])
def test_null_manifest_is_all_defaults(text):
    assert _native.parse_template_manifest_json(text) == EMPTY_MANIFEST


def test_manifest_json_writes_every_key_in_order():
    text = """
version: 1
name: Starter
description: A "starter" template
title: ignored
author: {deeply: {nested: [1, {x: y}]}}
variables:
  - name: slug
    prompt: Slug?
    help: {ignored: [a, b]}
  - name: flag
    type: boolean
    default: "true"
  - name: size
    type: choice
    choices: [small, large]
    default: small
    when: flag
"""
    assert _native.parse_template_manifest_json(text) == (
        '{"version":1,"name":"Starter","description":"A \\"starter\\" template","variables":['
        '{"name":"slug","type":"string","default":null,"prompt":"Slug?","choices":[],"when":null},'
        '{"name":"flag","type":"boolean","default":"true","prompt":null,"choices":[],"when":null},'
        '{"name":"size","type":"choice","default":"small","prompt":null,"choices":["small","large"],'
        '"when":"flag"}]}'
    )


def test_scalars_read_as_text_where_text_is_expected():
    manifest = parse(
        "name: 8080\ndescription: true\nvariables:\n"
        "  - {name: 1.50, default: yes, prompt: ~, choices: [1, no], when: }\n"
    )
    assert manifest["name"] == "8080"
    assert manifest["description"] == "true"
    assert manifest["variables"] == [
        {"name": "1.50", "type": "string", "default": "yes", "prompt": None, "choices": ["1", "no"], "when": None}
    ]


@pytest.mark.parametrize("text", ["variables:\n", "variables: ~\n", "name: x\nvariables: []\n"])
def test_empty_variable_lists(text):
    assert parse(text)["variables"] == []


def test_merge_keys_fill_variable_fields():
    manifest = parse("base: &b {type: boolean, default: 'no'}\nvariables:\n  - <<: *b\n    name: on\n")
    assert manifest["variables"][0]["type"] == "boolean"
    assert manifest["variables"][0]["default"] == "no"


# ---- Manifest checks ---------------------------------------------------------------


@pytest.mark.parametrize(
    ("text", "message"),
    [
        ("version: 2\n", "template.yaml declares version 2, which this renderer does not understand"),
        ("version: 0\n", "template.yaml declares version 0, which this renderer does not understand"),
        # The version is tested before any variable.
        (
            "version: 3\nvariables: [{name: ''}]\n",
            "template.yaml declares version 3, which this renderer does not understand",
        ),
        ("variables: [{name: ''}]\n", "a template variable needs a name"),
        ("variables: [{name: ''}, {name: ''}]\n", "a template variable needs a name"),
        ("variables: [{name: a}, {name: b}, {name: a}]\n", "template.yaml declares 'a' twice"),
        ("variables: [{name: x, type: choice}]\n", "'x' is a choice with no choices"),
        ("variables: [{name: x, type: choice, choices: }]\n", "'x' is a choice with no choices"),
        (
            "variables: [{name: x, when: x, type: boolean}]\n",
            "'x' is conditional on 'x', which is not declared before it",
        ),
        (
            "variables: [{name: x, when: later}, {name: later, type: boolean}]\n",
            "'x' is conditional on 'later', which is not declared before it",
        ),
        ("variables: [{name: s}, {name: x, when: s}]\n", "'x' is conditional on 's', which is not a boolean"),
        (
            "variables: [{name: On, type: boolean}, {name: x, when: on}]\n",
            "'x' is conditional on 'on', which is not declared before it",
        ),
    ],
)
def test_manifest_check_failures(text, message):
    assert failure(lambda: _native.parse_template_manifest_json(text)) == message


def test_names_are_kept_as_written():
    manifest = parse("variables: [{name: '  '}, {name: A}, {name: a}, {name: 'x y', type: integer}]\n")
    assert [v["name"] for v in manifest["variables"]] == ["  ", "A", "a", "x y"]


# ---- Reading failures ----------------------------------------------------------


@pytest.mark.parametrize(
    ("text", "first_line"),
    [
        ("version: -1\n", "error: line 1 column 10: invalid value: integer `-1`, expected u32"),
        ("version: 1.5\n", "error: line 1 column 10: invalid type: floating point `1.5`, expected u32"),
        ("version: 4294967296\n", "error: line 1 column 10: invalid value: integer `4294967296`, expected u32"),
        ('version: "1"\n', 'error: line 1 column 10: invalid type: string "1", expected u32'),
        ("[a]\n", "error: line 1 column 1: invalid type: sequence, expected struct TemplateManifest"),
        ("variables: 5\n", "error: line 1 column 12: invalid type: integer `5`, expected a sequence"),
        ("variables: [5]\n", "error: line 1 column 13: invalid type: integer `5`, expected struct TemplateVariable"),
        ("variables:\n  - ~\n", "error: line 2 column 5: missing field `name`"),
        ("variables:\n  - prompt: Who?\n", "error: line 2 column 5: missing field `name`"),
        ("name: [1]\n", "error: line 1 column 7: invalid type: sequence, expected a string"),
        (
            "variables:\n  - {name: x, type: Boolean}\n",
            "error: line 2 column 21: unknown variant `Boolean`, "
            "expected one of `string`, `boolean`, `integer`, `choice`",
        ),
        (
            "variables: [{name: x, type: ~}]\n",
            "error: line 1 column 29: invalid type: null, expected enum VariableKind",
        ),
    ],
)
def test_reading_failures(text, first_line):
    message = failure(lambda: _native.parse_template_manifest_json(text))
    assert message.split("\n")[0] == "parsing template.yaml: " + first_line


@pytest.mark.parametrize(
    ("text", "part"),
    [
        # A null where text is needed, for a name and for a choice.
        ("variables: [{name: ~}]\n", "invalid type: null, expected a string"),
        ("variables: [{name: x, type: choice, choices: [a, ~]}]\n", "invalid type: null, expected a string"),
        ("name: a\nname: b\n", "duplicate mapping key"),
        ("a: 1\n---\nb: 2\n", "multiple YAML documents detected"),
    ],
)
def test_reader_messages_inside_the_reading_failure(text, part):
    message = failure(lambda: _native.parse_template_manifest_json(text))
    assert message.startswith("parsing template.yaml: error: line ")
    assert part in message


def test_reading_failure_carries_the_source_excerpt():
    message = failure(lambda: _native.parse_template_manifest_json("variables:\n  - name: x\n    type: nope\n"))
    lines = message.split("\n")
    assert lines[0] == (
        "parsing template.yaml: error: line 3 column 11: unknown variant `nope`, "
        "expected one of `string`, `boolean`, `integer`, `choice`"
    )
    assert any("type: nope" in line for line in lines[1:])


# ---- Resolving supplied values -----------------------------------------------------

MANIFEST = """
variables:
  - {name: slug}
  - {name: title, default: "{{ slug | json }}"}
  - {name: tests, type: boolean, default: "yes"}
  - {name: runner, type: choice, choices: [jest, vitest], when: tests}
  - {name: port, type: integer, default: "80{{ slug }}"}
"""


def test_resolved_values_are_typed_and_sorted():
    result = resolve(MANIFEST, {"slug": "80", "runner": "vitest"})
    assert result == '{"port":8080,"runner":"vitest","slug":"80","tests":true,"title":"\\"80\\""}'


def test_inactive_variables_take_zero_values():
    result = resolve(MANIFEST, {"slug": "1", "tests": "false"})
    assert json.loads(result) == {"port": 801, "runner": "", "slug": "1", "tests": False, "title": '"1"'}


@pytest.mark.parametrize(
    ("supplied", "message"),
    [
        ({}, "'slug' has no value and no default"),
        ({"slug": "x"}, "'runner' has no value and no default"),
        ({"slug": "x", "tests": "TRUE"}, "'TRUE' is not a boolean for 'tests'"),
        ({"slug": "x", "runner": "Jest"}, "'Jest' is not one of the choices for 'runner': jest, vitest"),
        ({"slug": "x", "runner": "jest"}, "'80x' is not an integer for 'port'"),
        ({"slug": "1", "runner": "jest", "zz": "", "aa": ""}, "'aa' is not declared by template.yaml"),
        # A conversion failure wins over an undeclared name.
        ({"slug": "1", "tests": "maybe", "aa": ""}, "'maybe' is not a boolean for 'tests'"),
    ],
)
def test_resolution_failures(supplied, message):
    assert failure(lambda: resolve(MANIFEST, supplied)) == message


def test_manifest_without_variables_refuses_any_supplied_name():
    assert resolve("", {}) == "{}"
    assert failure(lambda: resolve("", {"x": "1"})) == "'x' is not declared by template.yaml"


@pytest.mark.parametrize(
    ("supplied_json", "message"),
    [
        ("[]", "invalid variables: invalid type: sequence, expected a map at line 1 column 0"),
        ('{"slug": 5}', "invalid variables: invalid type: integer `5`, expected a string at line 1 column 10"),
        ('{"slug": null}', "invalid variables: invalid type: null, expected a string at line 1 column 13"),
        ('{"slug": "a"} x', "invalid variables: trailing characters at line 1 column 15"),
        ("", "invalid variables: EOF while parsing a value at line 1 column 0"),
    ],
)
def test_supplied_json_failures(supplied_json, message):
    assert failure(lambda: _native.resolve_template_variables_json(MANIFEST, supplied_json)) == message


def test_supplied_name_given_twice_keeps_the_last_value():
    result = _native.resolve_template_variables_json(MANIFEST, '{"slug": "1", "runner": "x", "runner": "jest"}')
    assert json.loads(result)["runner"] == "jest"


def test_faulty_manifest_is_reported_before_malformed_supplied_values():
    assert failure(lambda: _native.resolve_template_variables_json("version: 2", "[")) == (
        "template.yaml declares version 2, which this renderer does not understand"
    )


# ---- Rendering ---------------------------------------------------------------------

VALUES = {"pkg": "demo", "title": 'A "B"', "tests": True, "port": -8}


def test_repository_with_manifest_renders_only_its_template_tree():
    result = render(
        {
            "template.yaml": "variables: []",
            "README.md": "root readme",
            "template/README.md.tmpl": "# {{ title }}\ntitle: {{ title | yaml }}\nport: {{port}} {{tests|json}}",
            "template/{{pkg}}/index.ts": "raw {{ placeholder",
            "template/skipped.txt": None,
            "other/file": "dropped",
        },
        VALUES,
        directories=["template/{{pkg}}/lib", "elsewhere"],
    )
    assert result == {
        "files": [
            {"path": "README.md", "content": '# A "B"\ntitle: "A \\"B\\""\nport: -8 true'},
            {"path": "demo/index.ts", "content": "raw {{ placeholder"},
            {"path": "skipped.txt", "content": None},
        ],
        "directories": ["demo/lib"],
    }


def test_snapshot_without_manifest_renders_whole():
    result = render({"{{pkg}}.md.tmpl": "{{pkg}}", "notes.md": "{{pkg}}"}, VALUES, directories=["{{pkg}}", "{{pkg}}"])
    assert result == {
        "files": [{"path": "demo.md", "content": "demo"}, {"path": "notes.md", "content": "{{pkg}}"}],
        "directories": ["demo", "demo"],
    }


@pytest.mark.parametrize(
    ("files", "directories", "message"),
    [
        (
            {"template.yaml": "", "README.md": ""},
            ["template/x"],
            "template.yaml declares a template but there is no template/ directory",
        ),
        ({}, [], "the template has no files"),
        ({"template/a.tmpl": None}, [], "template/a.tmpl was not read, so it cannot be rendered"),
        ({"{{missing}}/a.md": ""}, [], "'missing' is not a declared variable, in '{{missing}}/a.md'"),
        ({"a.md.tmpl": "first\n{{ pkg"}, [], "an unclosed '{{' in 'first'"),
        ({"a.md.tmpl": "{{pkg|toml}}"}, [], "unknown encoding 'toml'"),
        ({".tmpl": ""}, [], "invalid output path ''"),
        ({"a.tmpl": "", "a": ""}, [], "duplicate output path 'a'"),
        ({"docs": "", "docs/a.md": ""}, [], "file/directory collision at 'docs'"),
        ({"docs": ""}, ["docs"], "file/directory collision at 'docs'"),
        ({"src/CON.ts": ""}, [], "invalid output path 'src/CON.ts'"),
        ({"x/.GIT/config": ""}, [], "invalid output path 'x/.GIT/config'"),
    ],
)
def test_render_failures(files, directories, message):
    assert failure(lambda: render(files, VALUES, directories)) == message


NO_VARIANT = "invalid variables: data did not match any variant of untagged enum VariableValue"


@pytest.mark.parametrize(
    ("variables_json", "message"),
    [
        ("[]", "invalid variables: invalid type: sequence, expected a map at line 1 column 0"),
        ('{"a": null}', NO_VARIANT + " at line 1 column 11"),
        ('{"a": 1.5}', NO_VARIANT + " at line 1 column 10"),
        ('{"a": -0}', NO_VARIANT + " at line 1 column 9"),
        ('{"a": 9223372036854775808}', NO_VARIANT + " at line 1 column 26"),
        ('{"a": [1]}', NO_VARIANT + " at line 1 column 10"),
        ('{"a": {"b": 1}}', NO_VARIANT + " at line 1 column 15"),
        # The failure stands where the reader is once the object is closed.
        ('{"a": 1.5 , "b": true}', NO_VARIANT + " at line 1 column 10"),
        # A malformed value reports its own syntax error, a bad number too.
        ('{"a": [1e400]}', "invalid variables: number out of range at line 1 column 12"),
        ('{"a": [1,]}', "invalid variables: trailing comma at line 1 column 10"),
    ],
)
def test_variables_json_failures(variables_json, message):
    snapshot = snapshot_json({"a": ""})
    assert failure(lambda: _native.render_template_json(snapshot, variables_json)) == message


def test_variables_json_reads_every_value_form():
    snapshot = snapshot_json({"a.tmpl": "{{b}} {{i}} {{s}} {{n}}"})
    variables = '{"b": false, "i": -9223372036854775808, "s": "x", "n": 1, "n": 2}'
    result = json.loads(_native.render_template_json(snapshot, variables))
    assert result["files"] == [{"path": "a", "content": "false -9223372036854775808 x 2"}]
