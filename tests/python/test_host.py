"""The host module as Python sees it: start-up, argument binding, text
conversion, reader failures and the road of a call."""

from __future__ import annotations

import ctypes
import importlib.metadata
import importlib.util
import json
import pathlib
import sys
import threading

import pytest

from bounded import CPU_LIMIT, UNDER_ASAN, Call, run_bounded, run_calls
from conftest import snapshot_json, sources_json
from orvane_recipe_check import _native

FUNCTIONS = [
    "check_recipe_files_json",
    "parse_template_manifest_json",
    "resolve_template_variables_json",
    "render_template_json",
    "ensure_identity_json",
    "parse_judge_definitions_json",
    "judge_definition_schema_json",
]

EMPTY_SNAPSHOT = snapshot_json({})
HAS_NOTES = sys.version_info >= (3, 11)


def notes_of(error: BaseException) -> list[str]:
    return getattr(error, "__notes__", [])


def outcome(call):
    """What a call ends in: its result, or the type and text of its error."""
    try:
        return ("returned", call())
    except Exception as error:  # noqa: BLE001 - the outcome is compared, not handled
        return ("raised", type(error), str(error))


# ---- Start-up -----------------------------------------------------------------


def package_version() -> str:
    """The version of the installed package, or pyproject.toml's for a build
    tree run through PYTHONPATH."""
    try:
        return importlib.metadata.version("orvane-recipe-check")
    except importlib.metadata.PackageNotFoundError:
        import tomllib

        with open(pathlib.Path(__file__).resolve().parents[2] / "pyproject.toml", "rb") as f:
            return tomllib.load(f)["project"]["version"]


def test_module_attributes_in_registration_order():
    assert _native.__all__ == ["__version__", *FUNCTIONS]
    assert _native.__version__ == package_version()
    assert _native.__doc__ == ""
    public = {name for name in vars(_native) if not name.startswith("__")}
    assert public == set(FUNCTIONS)


def test_functions_are_builtins_bound_to_the_module():
    for name in FUNCTIONS:
        function = getattr(_native, name)
        assert type(function).__name__ == "builtin_function_or_method"
        assert function.__name__ == name
        assert function.__self__ is _native
        assert function.__module__ == "orvane_recipe_check._native"


@pytest.mark.parametrize(
    ("name", "signature", "doc"),
    [
        (
            "check_recipe_files_json",
            "(snapshot_json)",
            "Validate a serialized in-memory Recipe snapshot and return a serialized report.",
        ),
        ("parse_template_manifest_json", "(manifest_yaml)", "Parse a serialized `template.yaml` into its manifest."),
        (
            "resolve_template_variables_json",
            "(manifest_yaml, supplied_json)",
            "Resolve supplied values against a template manifest, filling defaults.",
        ),
        (
            "render_template_json",
            "(snapshot_json, variables_json)",
            "Render a serialized template repository snapshot into a Recipe snapshot.",
        ),
        (
            "ensure_identity_json",
            "(snapshot_json, slug, name=None)",
            "Make a rendered snapshot answer to `slug`, whatever the template did.",
        ),
        (
            "parse_judge_definitions_json",
            "(sources_json)",
            "Strictly parse serialized judge YAML sources into normalized definitions.",
        ),
        ("judge_definition_schema_json", "()", None),
    ],
)
def test_signatures_and_docs(name, signature, doc):
    function = getattr(_native, name)
    assert function.__text_signature__ == signature
    assert function.__doc__ == doc


def fresh_module():
    """A second module object from the same extension, not yet executed."""
    spec = importlib.util.spec_from_file_location("orvane_recipe_check._native", _native.__file__)
    return spec, importlib.util.module_from_spec(spec)


def exec_again(module):
    """Runs the execution step once more on a module object. The import
    system never does this itself, so the C API is called directly."""
    api = ctypes.pythonapi
    api.PyModule_GetDef.argtypes = [ctypes.py_object]
    api.PyModule_GetDef.restype = ctypes.c_void_p
    api.PyModule_ExecDef.argtypes = [ctypes.py_object, ctypes.c_void_p]
    api.PyModule_ExecDef.restype = ctypes.c_int
    api.PyModule_ExecDef(module, api.PyModule_GetDef(module))


def test_execution_step_again_appends_every_name_once_more():
    spec, module = fresh_module()
    spec.loader.exec_module(module)
    first_check = module.check_recipe_files_json
    exec_again(module)
    assert module.__all__ == ["__version__", *FUNCTIONS] * 2
    assert module.check_recipe_files_json is not first_check
    assert module.check_recipe_files_json.__self__ is module


def test_execution_step_again_refuses_a_replaced_all():
    spec, module = fresh_module()
    spec.loader.exec_module(module)
    module.__all__ = tuple(module.__all__)
    with pytest.raises(TypeError, match=r"^'tuple' object is not an instance of 'list'$"):
        exec_again(module)


@pytest.mark.parametrize(("value", "type_name"), [(("x",), "tuple"), (None, "NoneType"), ("names", "str")])
def test_execution_step_refuses_an_all_that_is_not_a_list(value, type_name):
    spec, module = fresh_module()
    module.__all__ = value
    with pytest.raises(TypeError) as caught:
        spec.loader.exec_module(module)
    assert str(caught.value) == f"'{type_name}' object is not an instance of 'list'"
    # The first addition failed, so nothing was added.
    assert not hasattr(module, "__version__")


def test_execution_step_uses_an_existing_list():
    spec, module = fresh_module()
    names = ["kept"]
    module.__all__ = names
    spec.loader.exec_module(module)
    assert module.__all__ is names
    assert names == ["kept", "__version__", *FUNCTIONS]


# ---- Argument binding -------------------------------------------------------------

S = EMPTY_SNAPSHOT


@pytest.mark.parametrize(
    ("name", "args", "kwargs", "message"),
    [
        # Missing required parameters, named in parameter order.
        (
            "check_recipe_files_json",
            (),
            {},
            "check_recipe_files_json() missing 1 required positional argument: 'snapshot_json'",
        ),
        (
            "ensure_identity_json",
            (),
            {},
            "ensure_identity_json() missing 2 required positional arguments: 'snapshot_json' and 'slug'",
        ),
        (
            "ensure_identity_json",
            (),
            {"slug": "x"},
            "ensure_identity_json() missing 1 required positional argument: 'snapshot_json'",
        ),
        (
            "ensure_identity_json",
            (),
            {"name": "x"},
            "ensure_identity_json() missing 2 required positional arguments: 'snapshot_json' and 'slug'",
        ),
        (
            "resolve_template_variables_json",
            ("m",),
            {},
            "resolve_template_variables_json() missing 1 required positional argument: 'supplied_json'",
        ),
        # Too many positional arguments; "arguments" stays plural.
        (
            "check_recipe_files_json",
            (S, S),
            {},
            "check_recipe_files_json() takes 1 positional arguments but 2 were given",
        ),
        (
            "ensure_identity_json",
            (S, "a", "b", "c"),
            {},
            "ensure_identity_json() takes from 2 to 3 positional arguments but 4 were given",
        ),
        (
            "render_template_json",
            (S, "{}", "x"),
            {},
            "render_template_json() takes 2 positional arguments but 3 were given",
        ),
        # The positional count is tested before any keyword.
        (
            "render_template_json",
            (S, "{}", "x"),
            {"bogus": 1},
            "render_template_json() takes 2 positional arguments but 3 were given",
        ),
        # Keywords are tested before missing parameters, in the order given.
        (
            "render_template_json",
            (S,),
            {"snapshot_json": S},
            "render_template_json() got multiple values for argument 'snapshot_json'",
        ),
        (
            "check_recipe_files_json",
            (),
            {"Snapshot_json": S},
            "check_recipe_files_json() got an unexpected keyword argument 'Snapshot_json'",
        ),
        (
            "ensure_identity_json",
            (S,),
            {"bogus": 1, "snapshot_json": S},
            "ensure_identity_json() got an unexpected keyword argument 'bogus'",
        ),
        (
            "ensure_identity_json",
            (S,),
            {"snapshot_json": S, "bogus": 1},
            "ensure_identity_json() got multiple values for argument 'snapshot_json'",
        ),
        (
            "parse_judge_definitions_json",
            ("[]",),
            {"sources_json": "[]"},
            "parse_judge_definitions_json() got multiple values for argument 'sources_json'",
        ),
    ],
)
def test_binding_errors(name, args, kwargs, message):
    with pytest.raises(TypeError) as caught:
        getattr(_native, name)(*args, **kwargs)
    assert str(caught.value) == message
    assert notes_of(caught.value) == []


def test_every_parameter_may_be_given_by_keyword():
    by_keyword = outcome(lambda: _native.render_template_json(variables_json="{}", snapshot_json=S))
    by_position = outcome(lambda: _native.render_template_json(S, "{}"))
    assert by_keyword == by_position


def test_schema_takes_no_arguments():
    with pytest.raises(TypeError):
        _native.judge_definition_schema_json("x")
    with pytest.raises(TypeError):
        _native.judge_definition_schema_json(x=1)


# ---- Text conversion ----------------------------------------------------------------


class Text(str):
    pass


def test_non_text_arguments_raise_type_error_with_a_note():
    class Local:
        pass

    cases = [
        (b"{}", "'bytes' object is not an instance of 'str'"),
        (None, "'None' is not an instance of 'str'"),
        (1, "'int' object is not an instance of 'str'"),
        (Local(), f"'{Local.__qualname__}' object is not an instance of 'str'"),
    ]
    for value, message in cases:
        with pytest.raises(TypeError) as caught:
            _native.check_recipe_files_json(value)
        assert str(caught.value) == message
        assert type(caught.value) is TypeError
        if HAS_NOTES:
            assert notes_of(caught.value) == ["while processing 'snapshot_json'"]


@pytest.mark.parametrize(
    ("name", "args", "param"),
    [
        ("check_recipe_files_json", ("\udc80",), "snapshot_json"),
        ("parse_template_manifest_json", ("a\ud800b",), "manifest_yaml"),
        ("resolve_template_variables_json", ("version: 1", "\udfff"), "supplied_json"),
        ("render_template_json", (S, "\udc80"), "variables_json"),
        ("ensure_identity_json", (S, "\udc80"), "slug"),
        ("ensure_identity_json", (S, "s", "\udc80"), "name"),
        ("parse_judge_definitions_json", ("\udc80",), "sources_json"),
    ],
)
def test_lone_surrogate_raises_unicode_encode_error_with_a_note(name, args, param):
    with pytest.raises(UnicodeEncodeError) as caught:
        getattr(_native, name)(*args)
    assert caught.value.encoding == "utf-8"
    if HAS_NOTES:
        assert notes_of(caught.value) == [f"while processing '{param}'"]


def test_every_argument_is_converted_before_any_is_read():
    # The snapshot is malformed, yet the later non-text argument is reported.
    with pytest.raises(TypeError) as caught:
        _native.render_template_json("not json", 5)
    if HAS_NOTES:
        assert notes_of(caught.value) == ["while processing 'variables_json'"]
    with pytest.raises(TypeError) as caught:
        _native.resolve_template_variables_json("version: [", None)
    if HAS_NOTES:
        assert notes_of(caught.value) == ["while processing 'supplied_json'"]


def test_identity_converts_snapshot_then_slug_then_name():
    with pytest.raises(TypeError) as caught:
        _native.ensure_identity_json(S, 1, 2)
    assert str(caught.value) == "'int' object is not an instance of 'str'"
    if HAS_NOTES:
        assert notes_of(caught.value) == ["while processing 'slug'"]
    with pytest.raises(TypeError) as caught:
        _native.ensure_identity_json(S, "slug", 2.5)
    assert str(caught.value) == "'float' object is not an instance of 'str'"
    if HAS_NOTES:
        assert notes_of(caught.value) == ["while processing 'name'"]


def test_identity_name_none_is_an_omitted_name():
    snapshot = snapshot_json({".orvane/old.yaml": "name: Old\n", "package.json": '{"name": "old"}\n'})
    omitted = outcome(lambda: _native.ensure_identity_json(snapshot, "new-slug"))
    assert omitted[0] == "returned"
    assert '"content":"name: new-slug\\n"' in omitted[1]
    assert outcome(lambda: _native.ensure_identity_json(snapshot, "new-slug", None)) == omitted
    assert outcome(lambda: _native.ensure_identity_json(snapshot, "new-slug", name=None)) == omitted


# A non-ASCII argument is read through a temporary copy: the call leaves
# nothing attached to the caller's str, and reads the same text as the
# argument's ASCII-only form (the same JSON with \u escapes).
AGENT = "name: caf\u00e9-agent\ndescription: \u65e5\u672c\u8a9e \U0001f389\nai:\n  model: openrouter/m\n"
JUDGE = "name: judge\ndescription: Note \u00e9 \U0001f389\nllm:\n  model: m\ninstructions: Grade \u00fcber.\n"


@pytest.mark.parametrize(
    ("name", "args"),
    [
        ("check_recipe_files_json", lambda escape: (json.dumps({"files": [
            {"path": "agents/a.yaml", "content": AGENT}, {"path": "package.json", "content": '{"name": "p"}'},
        ]}, ensure_ascii=escape),)),
        ("parse_judge_definitions_json", lambda escape: (json.dumps(
            [{"path": "judges/j.yaml", "content": JUDGE}], ensure_ascii=escape),)),
        ("ensure_identity_json", lambda escape: (json.dumps({"files": [
            {"path": ".orvane/old.yaml", "content": "name: Caf\u00e9\n"}, {"path": "package.json", "content": "{}"},
        ]}, ensure_ascii=escape), "new-slug", "Caf\u00e9 \U0001f389")),
    ],
)
def test_non_ascii_arguments_leave_no_copy_behind(name, args):
    call = getattr(_native, name)
    given = args(False)
    sizes = [sys.getsizeof(a) for a in given]
    first = outcome(lambda: call(*given))
    assert first[0] == "returned"
    assert [sys.getsizeof(a) for a in given] == sizes
    assert outcome(lambda: call(*given)) == first
    assert outcome(lambda: call(*map(Text, given))) == first
    assert outcome(lambda: call(*args(True))) == first


def test_str_subclasses_are_accepted():
    assert _native.check_recipe_files_json(Text(S)) == _native.check_recipe_files_json(S)
    assert outcome(lambda: _native.check_recipe_files_json(Text("{}"))) == outcome(
        lambda: _native.check_recipe_files_json("{}")
    )


# ---- Reading the JSON arguments ---------------------------------------------------------


@pytest.mark.parametrize(
    ("name", "args", "message"),
    [
        ("check_recipe_files_json", ("{}",), "invalid recipe snapshot: missing field `files` at line 1 column 2"),
        ("check_recipe_files_json", ("",), "invalid recipe snapshot: EOF while parsing a value at line 1 column 0"),
        (
            "check_recipe_files_json",
            ('{"files": []} x',),
            "invalid recipe snapshot: trailing characters at line 1 column 15",
        ),
        (
            "check_recipe_files_json",
            ('{"files": null}',),
            "invalid recipe snapshot: invalid type: null, expected a sequence at line 1 column 14",
        ),
        (
            "ensure_identity_json",
            ("{}", "slug"),
            "invalid recipe snapshot: missing field `files` at line 1 column 2",
        ),
        (
            "render_template_json",
            ("{}", "{}"),
            "invalid template snapshot: missing field `files` at line 1 column 2",
        ),
        ("parse_judge_definitions_json", ("[{}]",), "invalid judge sources: missing field `path` at line 1 column 3"),
        (
            "parse_judge_definitions_json",
            ('[{"path": "a.yaml", "content": null}]',),
            "invalid judge sources: invalid type: null, expected a string at line 1 column 35",
        ),
    ],
)
def test_reader_failures_carry_the_argument_prefix(name, args, message):
    with pytest.raises(ValueError) as caught:
        getattr(_native, name)(*args)
    assert type(caught.value) is ValueError
    assert caught.value.args == (message,)


def test_render_reads_the_snapshot_before_the_variables():
    with pytest.raises(ValueError, match=r"^invalid template snapshot: "):
        _native.render_template_json("[", "[")
    with pytest.raises(ValueError, match=r"^invalid variables: invalid type: sequence, expected a map at line 1 column \d+$"):
        _native.render_template_json(S, "[]")


def test_resolve_reports_the_manifest_before_the_supplied_values():
    with pytest.raises(ValueError) as caught:
        _native.resolve_template_variables_json("version: 2\n", "[")
    assert caught.value.args == ("template.yaml declares version 2, which this renderer does not understand",)
    with pytest.raises(ValueError, match=r"^invalid variables: invalid type: sequence, expected a map at line 1 column \d+$"):
        _native.resolve_template_variables_json("version: 1\n", "[")


# ---- Results -------------------------------------------------------------------------------


def test_a_recipe_with_problems_is_a_report_not_an_error():
    snapshot = snapshot_json(
        {
            "package.json": "{ not json",
            "agents/a.yaml": ":\n  - [",
            "judges/j.yaml": "\t",
            "skills/s/SKILL.md": None,
        },
        directories=["../outside", "/abs"],
    )
    report = json.loads(_native.check_recipe_files_json(snapshot))
    assert report["valid"] is False
    # Without a readable package.json only the judge files are checked.
    assert [d["code"] for d in report["diagnostics"]] == ["package.manifest_malformed", "judge.invalid"]


def test_schema_is_a_json_text():
    schema = _native.judge_definition_schema_json()
    assert isinstance(schema, str)
    json.loads(schema)


def test_judge_parse_of_no_sources():
    assert outcome(lambda: _native.parse_judge_definitions_json(sources_json({}))) == outcome(
        lambda: _native.parse_judge_definitions_json("[]")
    )


def test_calls_from_several_threads_run_side_by_side():
    files = {"package.json": '{"name": "r", "vrin": {}}'}
    files.update({f"agents/a{i}.yaml": f"name: a{i}\nai:\n  model: x/y\nfrom: a{i + 1}\n" for i in range(200)})
    snapshot = snapshot_json(files)
    expected = _native.check_recipe_files_json(snapshot)
    results: list[str] = []
    errors: list[BaseException] = []

    def run():
        try:
            for _ in range(20):
                results.append(_native.check_recipe_files_json(snapshot))
        except BaseException as error:  # noqa: BLE001 - reported below
            errors.append(error)

    threads = [threading.Thread(target=run) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert errors == []
    assert results == [expected] * 80


# ---- Exhausted memory ----------------------------------------------------------------

# Under AddressSanitizer an address-space bound cannot be set and running out
# of memory ends the process.
needs_address_space_limit = pytest.mark.skipif(UNDER_ASAN, reason="no address-space limit under AddressSanitizer")


def large_recipe_snapshot() -> str:
    """A valid Recipe of 16 MB whose package.json reads into several hundred MB
    of values: eight million array elements."""
    manifest = '{"name": "demo", "vrin": {}, "keywords": [' + ",".join(["0"] * 8_000_000) + "]}"
    return snapshot_json({"package.json": manifest})


@needs_address_space_limit
def test_exhausted_memory_is_a_memory_error():
    outcome = run_bounded("check_recipe_files_json", large_recipe_snapshot(), memory=32 << 20)
    assert outcome.kind == "MemoryError", str(outcome)


# The child bounds its address space to what it holds once it has read the
# snapshots plus 96 MiB, so only the calls themselves can run out.
@needs_address_space_limit
def test_the_module_goes_on_working_after_memory_ran_out():
    small = snapshot_json({"package.json": '{"name": "demo", "vrin": {}}', "agents/a.yaml": "name: a\n"})
    calls = [Call("check_recipe_files_json", (large_recipe_snapshot(),)), Call("check_recipe_files_json", (small,))]
    outcomes = run_calls(calls * 2, cpu_seconds=4 * CPU_LIMIT, memory=96 << 20)
    report = _native.check_recipe_files_json(small)
    assert [(o.kind, o.text) for o in outcomes] == [("MemoryError", ""), ("returned", report)] * 2
