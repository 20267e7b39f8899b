"""The identity rewrite as Python sees it: ensure_identity_json makes a
rendered Recipe answer to a slug and a name through its Runtime manifest,
package.json and npm lockfiles."""

from __future__ import annotations

import json

import pytest
import yaml as pyyaml

from bounded import run_bounded
from conftest import snapshot_json
from hostile_inputs import MANIFEST, aliased, zeros
from orvane_recipe_check import _native


def identity(files, slug="my-recipe", name=None, directories=()):
    """The rewritten snapshot as a dict."""
    return json.loads(_native.ensure_identity_json(snapshot_json(files, directories), slug, name))


def contents(files, slug="my-recipe", name=None, directories=()):
    """The rewritten files as path -> content, in snapshot order."""
    return {f["path"]: f["content"] for f in identity(files, slug, name, directories)["files"]}


def failure(files, slug="my-recipe", name=None, directories=()) -> str:
    with pytest.raises(ValueError) as caught:
        _native.ensure_identity_json(snapshot_json(files, directories), slug, name)
    return str(caught.value)


def manifest_of(files, slug="my-recipe", name=None) -> str:
    return contents(files, slug, name)[f".orvane/{slug}.yaml"]


# ---- The slug ---------------------------------------------------------------------


@pytest.mark.parametrize(
    ("slug", "written"),
    [("a", "a"), ("a1", "a1"), ("my-recipe", "my-recipe"), ("a-1-b", "a-1-b"), ("a" * 63, "a" * 63), ("0", "'0'")],
)
def test_slug_accepted(slug, written):
    out = contents({MANIFEST: "name: old\n"}, slug)
    assert out == {f".orvane/{slug}.yaml": f"name: {written}\n"}


@pytest.mark.parametrize(
    "slug",
    ["", "a" * 64, "My-recipe", "a_b", "a.b", "a b", "-a", "a-", "a--b", "-", "r\u00e9cipe", "a\n"],
)
def test_slug_refused_before_anything_else(slug):
    # The snapshot is broken in every later way too: bad path, two manifests.
    files = {"a:b": "", ".orvane/a.yaml": None, ".orvane/b.yml": None}
    assert failure(files, slug) == "invalid Runtime slug"


# ---- The input snapshot's paths -------------------------------------------------------


@pytest.mark.parametrize(
    ("files", "directories", "message"),
    [
        ([("a:b", "")], (), "invalid output path 'a:b'"),
        ([("docs/CON.md", "")], (), "invalid output path 'docs/CON.md'"),
        ([("x", "1"), ("x", "2")], (), "duplicate output path 'x'"),
        ([("docs", ""), ("docs/a.md", "")], (), "file/directory collision at 'docs'"),
        ([("docs", "")], ("docs",), "file/directory collision at 'docs'"),
        ([("ok", "")], (".git",), "invalid output path '.git'"),
    ],
)
def test_input_paths_checked_before_the_manifest_search(files, directories, message):
    # Two manifests would fail the search next.
    files = [*files, (".orvane/a.yaml", None), (".orvane/b.yml", None)]
    assert failure(files, directories=directories) == message


# ---- Finding the Runtime manifest ---------------------------------------------------


@pytest.mark.parametrize(
    "others",
    [
        {},
        {".orvane/sub/recipe.yaml": "name: x\n"},
        {".orvane/recipe.YAML": "name: x\n", ".orvane/recipe.Yml": "name: x\n"},
        {".orvane/recipe.json": "{}", ".orvane/recipe.yaml.bak": "name: x\n"},
        {"orvane/recipe.yaml": "name: x\n", "x/.orvane/recipe.yaml": "name: x\n"},
        {".orvane-recipe.yaml": "name: x\n", ".orvane/yaml": "", ".orvane/yml": ""},
    ],
)
def test_without_a_manifest_the_snapshot_comes_back_unchanged(others):
    files = [
        ("package.json", '{"name": "someone-else"}'),
        ("package-lock.json", None),
        *others.items(),
        ("README.md", None),
    ]
    snapshot = json.loads(snapshot_json(files, ["docs", "docs"]))
    assert identity(files, "my-recipe", "Name", ["docs", "docs"]) == snapshot


@pytest.mark.parametrize("path", [".orvane/r.yaml", ".orvane/r.yml", ".orvane/.yaml", ".orvane/.yml"])
def test_manifest_suffixes(path):
    assert contents({path: "name: old\n"}) == {".orvane/my-recipe.yaml": "name: my-recipe\n"}


def test_two_manifests_are_ambiguous():
    files = {".orvane/a.yaml": "name: a\n", "README.md": "", ".orvane/b.yml": "name: b\n"}
    assert failure(files) == "the Recipe declares more than one Runtime manifest, so which one names it is ambiguous"


# ---- Reading the manifest -------------------------------------------------------------


def test_unread_manifest():
    assert failure({MANIFEST: None}) == "Runtime manifest was not read"


@pytest.mark.parametrize(
    ("text", "first_line"),
    [
        ("- a\n", "error: line 1 column 1: invalid type: sequence, expected a map"),
        ("just text\n", "error: line 1 column 1: invalid type: string \"just text\", expected a map"),
        ("a: [\n", "error: line 2 column 1: unexpected EOF while parsing a flow sequence"),
        ("a: 1\na: 2\n", "error: line 2 column 1: duplicate mapping key: a"),
        ("a: .inf\n", "error: line 1 column 4: non-finite float `.inf`"),
        ("a: 1\n---\nb: 2\n", "error: line 2 column 1: multiple YAML documents detected; "),
    ],
)
def test_manifest_that_cannot_be_read(text, first_line):
    message = failure({MANIFEST: text})
    assert message.startswith("parsing Runtime manifest: " + first_line)
    # The reader's failure text follows, source excerpt included.
    assert "\n --> <input>:" in message


@pytest.mark.parametrize("text", ["", "~\n", "# only a comment\n", "---\n...\n"])
def test_null_manifest_reads_as_empty_mapping(text):
    assert manifest_of({MANIFEST: text}) == "name: my-recipe\n"


# ---- The package root (`path`) ----------------------------------------------------------


@pytest.mark.parametrize(
    ("path_line", "package_json"),
    [
        ("", "package.json"),
        ("path: .\n", "package.json"),
        ("path: ''\n", "package.json"),
        ("path: pkg\n", "pkg/package.json"),
        ("path: pkg/\n", "pkg/package.json"),
        ("path: pkg//\n", "pkg/package.json"),
        ("path: packages/app\n", "packages/app/package.json"),
    ],
)
def test_path_selects_the_package(path_line, package_json):
    folder = package_json.removesuffix("package.json")
    files = {
        MANIFEST: f"name: my-recipe\n{path_line}",
        "package.json": '{"name":"root"}',
        f"{folder}package.json": '{"name":"old"}',
        f"{folder}package-lock.json": '{"name":"old"}',
        f"{folder}npm-shrinkwrap.json": '{"name":"old"}',
        "other/package.json": '{"name":"other"}',
    }
    out = contents(files)
    renamed = '{\n  "name": "my-recipe"\n}\n'
    assert out[package_json] == renamed
    assert out[f"{folder}package-lock.json"] == renamed
    assert out[f"{folder}npm-shrinkwrap.json"] == renamed
    assert out["other/package.json"] == '{"name":"other"}'
    if folder:
        assert out["package.json"] == '{"name":"root"}'


@pytest.mark.parametrize(
    ("path_line", "message"),
    [
        ("path: ./\n", "invalid output path './package.json'"),
        ("path: /\n", "invalid output path '/package.json'"),
        ("path: ../up\n", "invalid output path '../up/package.json'"),
        ("path: 'a:b'\n", "invalid output path 'a:b/package.json'"),
        ("path: a//b\n", "invalid output path 'a//b/package.json'"),
        ("path: ~\n", "Runtime manifest path must be a string"),
        ("path:\n", "Runtime manifest path must be a string"),
        ("path: 5\n", "Runtime manifest path must be a string"),
        ("path: yes\n", "Runtime manifest path must be a string"),
        ("path: [pkg]\n", "Runtime manifest path must be a string"),
        ("path: {pkg: 1}\n", "Runtime manifest path must be a string"),
    ],
)
def test_bad_path(path_line, message):
    # The path is checked before any package file is looked at.
    files = {MANIFEST: f"name: other\n{path_line}", "package.json": None, "pkg/package.json": None}
    assert failure(files) == message


# ---- The manifest's name ------------------------------------------------------------------


def test_matching_name_keeps_the_text_and_moves_the_file():
    text = "# The runtime reads this.\nversion: 2   # pinned\nname: my-recipe\nzeta: [1,2]\n"
    files = [("a.txt", "a"), (".orvane/old.yml", text), ("b.txt", None)]
    out = identity(files)["files"]
    assert out == [
        {"path": "a.txt", "content": "a"},
        {"path": ".orvane/my-recipe.yaml", "content": text},
        {"path": "b.txt", "content": None},
    ]


def test_matching_name_argument_keeps_the_text():
    text = "name: My Recipe  # shown to users\n"
    assert manifest_of({MANIFEST: text}, name="My Recipe") == text


def test_different_name_rewrites_sorted_without_comments():
    text = "# comment\nzeta: last\nname: old   # old name\nalpha: first\n"
    assert manifest_of({MANIFEST: text}) == "alpha: first\nname: my-recipe\nzeta: last\n"


@pytest.mark.parametrize(
    ("old", "name", "written"),
    [
        ("name: 5\n", None, "name: my-recipe\n"),
        ("name: [a]\n", None, "name: my-recipe\n"),
        ("name: ~\n", None, "name: my-recipe\n"),
        ("other: 1\n", None, "name: my-recipe\nother: 1\n"),
        # "5" as a number is not the text "5".
        ("name: 5\n", "5", "name: '5'\n"),
        ("name: old\n", "", "name: ''\n"),
        ("name: old\n", "yes", "name: 'yes'\n"),
        ("name: old\n", "My: Recipe #1", "name: 'My: Recipe #1'\n"),
        ("name: old\n", "two\nlines", 'name: "two\\nlines"\n'),
        ("name: old\n", "Caf\u00e9 \u2728", "name: Caf\u00e9 \u2728\n"),
    ],
)
def test_name_is_replaced_whatever_it_was(old, name, written):
    assert manifest_of({MANIFEST: old}, name=name) == written


def test_name_argument_goes_to_the_manifest_and_the_slug_to_the_packages():
    files = {MANIFEST: "name: old\n", "package.json": '{"name":"old"}'}
    out = contents(files, "my-recipe", "My Recipe")
    assert out[".orvane/my-recipe.yaml"] == "name: My Recipe\n"
    assert out["package.json"] == '{\n  "name": "my-recipe"\n}\n'


def test_name_none_is_the_same_as_omitted():
    files = snapshot_json({MANIFEST: "name: old\n"})
    assert _native.ensure_identity_json(files, "s", None) == _native.ensure_identity_json(files, "s")
    assert _native.ensure_identity_json(files, "s", name=None) == _native.ensure_identity_json(files, "s")


# A manifest full of values that a careless writer would get wrong. Aliases
# and merged keys come out expanded.
AWKWARD = """\
name: old
anchors:
  base: &base {kind: agent, level: 3}
  merged:
    <<: *base
    level: 4
texts: ["yes", "Y", "~", "null", "", "0x1F", "007", ".5", "1_000", "-1", ".inf",
        "- dash", "a: b", "a #b", "#c", " lead", "trail ", "multi\\nline", "tab\\there",
        "it's", "'q'", "\\"dq\\"", "<<", "---", "... x", "caf\u00e9"]
plain: [inf, nan, a:b, a#b, x-y]
numbers: [0, 42, -1, -0, 18446744073709551615, -9223372036854775808, 1.5, 007, 1e3, .5, 0x1F, 1_000]
flags: [yes, No, on, OFF, y, n, true, false]
nulls: [~, null, NULL]
blank:
empty: {map: {}, list: []}
"yes": quoted key
'1': number key
'<<': not a merge
deep: {a: [{b: [[c]]}]}
"""

AWKWARD_VALUE = {
    "name": "A name",
    "anchors": {"base": {"kind": "agent", "level": 3}, "merged": {"kind": "agent", "level": 4}},
    "texts": ["yes", "Y", "~", "null", "", "0x1F", "007", ".5", "1_000", "-1", ".inf", "- dash", "a: b", "a #b",
              "#c", " lead", "trail ", "multi\nline", "tab\there", "it's", "'q'", '"dq"', "<<", "---", "... x",
              "caf\u00e9"],
    "plain": ["inf", "nan", "a:b", "a#b", "x-y"],
    "numbers": [0, 42, -1, 0, 18446744073709551615, -9223372036854775808, 1.5, 7.0, 1000.0, 0.5, 31, 1000],
    "flags": [True, False, True, False, True, False, True, False],
    "nulls": [None, None, None],
    "blank": None,
    "empty": {"map": {}, "list": []},
    "yes": "quoted key",
    "1": "number key",
    "<<": "not a merge",
    "deep": {"a": [{"b": [["c"]]}]},
}


def test_rewritten_manifest_reads_back_through_our_reader():
    first = manifest_of({MANIFEST: AWKWARD}, name="A name")
    # Rewriting the rewritten text under another name reads it with our
    # reader: anything read back differently would show in the second text.
    second = manifest_of({MANIFEST: first}, name="Another")
    assert second == first.replace("name: A name\n", "name: Another\n")
    # The keys come out in ascending byte order.
    top_keys = [line.split(":")[0].strip("'") for line in first.splitlines() if line[:1] not in (" ", "")]
    assert top_keys == sorted(top_keys)


def test_rewritten_manifest_reads_back_elsewhere():
    # A YAML 1.1 reader agrees on every value here, which also shows that the
    # quoting does not lean on our reader's quirks.
    first = manifest_of({MANIFEST: AWKWARD}, name="A name")
    assert pyyaml.safe_load(first) == AWKWARD_VALUE


def test_rewritten_manifest_layout():
    text = "name: old\nlist: [a, {k: v, l: [1]}, [x]]\nmap: {inner: {deep: 1.0}}\n"
    assert manifest_of({MANIFEST: text}) == (
        "list:\n"
        "  - a\n"
        "  - k: v\n"
        "    l:\n"
        "      - 1\n"
        "  - - x\n"
        "map:\n"
        "  inner:\n"
        "    deep: 1.0\n"
        "name: my-recipe\n"
    )


# ---- A rewrite as large as its aliases -------------------------------------------------------


@pytest.mark.parametrize(
    ("manifest", "message"),
    [
        # 100 lists of 2600 zeros: more nodes than the reader takes back.
        (aliased(zeros(2600)), "budget breached: node_limit of 250000 exceeded (250001 nodes)"),
        # 200 bytes of aliases of aliases, 300 000 zeros written out.
        (
            "name: old\na: &a [0,0,0,0,0,0,0,0,0,0]\n"
            + "".join(f"{n}: &{n} [{','.join([f'*{p}'] * 10)}]\n" for p, n in zip("abcd", "bcde"))
            + "f: [*e,*e,*e]\n",
            "budget breached: node_limit of 250000 exceeded (250001 nodes)",
        ),
        # 100 texts of 170 000 bytes: more than 16 MiB of YAML.
        (aliased("x" * 170_000), "the YAML text exceeds the limit of 16777216 bytes"),
        (aliased('"' + "\\x01" * 50_000 + '"'), "the YAML text exceeds the limit of 16777216 bytes"),
    ],
    ids=["nodes", "nested aliases", "plain text", "escaped text"],
)
def test_rewrite_that_would_not_read_back_fails(manifest, message):
    outcome = run_bounded("ensure_identity_json", snapshot_json({MANIFEST: manifest}), "my-recipe")
    assert (outcome.kind, outcome.text) == ("ValueError", f"serializing Runtime manifest: {message}"), str(outcome)


@pytest.mark.parametrize("manifest", [aliased(zeros(2400)), aliased("x" * 160_000)], ids=["nodes", "text"])
def test_large_rewrite_is_read_by_the_next_rewrite(manifest):
    first = run_bounded("ensure_identity_json", snapshot_json({MANIFEST: manifest}), "my-recipe")
    assert first.kind == "returned", str(first)
    second = run_bounded("ensure_identity_json", first.text, "my-recipe", "Again")
    assert second.kind == "returned", str(second)
    [written] = json.loads(first.text)["files"]
    [again] = json.loads(second.text)["files"]
    assert again["content"] == written["content"].replace("name: my-recipe\n", "name: Again\n", 1)


# ---- package.json -------------------------------------------------------------------------


def test_matching_package_json_keeps_its_text():
    text = '{ "version":"1.0.0",\n\t"name" : "my-recipe" }'
    assert contents({MANIFEST: "name: other\n", "package.json": text})["package.json"] == text


@pytest.mark.parametrize("name", ['"old"', "5", "null", '["my-recipe"]', None])
def test_package_json_rewritten_with_sorted_keys(name):
    members = ['"version": "1.0.0"', '"dependencies": {"b": "1", "a": "2"}', '"vrin": {}']
    if name is not None:
        members.insert(1, f'"name": {name}')
    text = "{" + ", ".join(members) + "}"
    out = contents({MANIFEST: "name: my-recipe\n", "package.json": text})["package.json"]
    assert out == (
        "{\n"
        '  "dependencies": {\n'
        '    "a": "2",\n'
        '    "b": "1"\n'
        "  },\n"
        '  "name": "my-recipe",\n'
        '  "version": "1.0.0",\n'
        '  "vrin": {}\n'
        "}\n"
    )


def test_package_json_keeps_unicode_and_numbers():
    text = '{"name":"x","d":"caf\\u00e9 \\"q\\" /","n":[1,-2,1.5,1e300,0.0]}'
    out = contents({MANIFEST: "", "package.json": text})["package.json"]
    assert json.loads(out) == {**json.loads(text), "name": "my-recipe"}
    assert '"caf\u00e9 \\"q\\" /"' in out


@pytest.mark.parametrize(
    ("text", "message"),
    [
        (None, "package.json was not read"),
        ("[1]", "parsing package.json: invalid type: sequence, expected a map at line 1 column 0"),
        ('"x"', 'parsing package.json: invalid type: string "x", expected a map at line 1 column 3'),
        ("", "parsing package.json: EOF while parsing a value at line 1 column 0"),
        ('{"a":1} x', "parsing package.json: trailing characters at line 1 column 9"),
    ],
)
def test_bad_package_json(text, message):
    assert failure({MANIFEST: "name: my-recipe\n", "package.json": text}) == message


def test_package_files_are_not_created():
    out = identity({MANIFEST: "name: old\npath: pkg\n"})
    assert [f["path"] for f in out["files"]] == [".orvane/my-recipe.yaml"]


# ---- Lockfiles ----------------------------------------------------------------------------


@pytest.mark.parametrize("lockfile", ["package-lock.json", "npm-shrinkwrap.json"])
@pytest.mark.parametrize(
    ("lock", "expected"),
    [
        # Root package entry renamed even when the top already matches.
        (
            {"name": "my-recipe", "packages": {"": {"name": "old", "version": "1"}, "node_modules/a": {"name": "a"}}},
            {"name": "my-recipe", "packages": {"": {"name": "my-recipe", "version": "1"}, "node_modules/a": {"name": "a"}}},
        ),
        ({"name": "old", "lockfileVersion": 3}, {"lockfileVersion": 3, "name": "my-recipe"}),
        ({"name": "old", "packages": {"x": {}}}, {"name": "my-recipe", "packages": {"x": {}}}),
        ({"name": "old", "packages": {"": "odd"}}, {"name": "my-recipe", "packages": {"": "odd"}}),
        ({"name": "old", "packages": [{"": {}}]}, {"name": "my-recipe", "packages": [{"": {}}]}),
        ({"packages": {"": {}}}, {"name": "my-recipe", "packages": {"": {"name": "my-recipe"}}}),
    ],
)
def test_lockfile_rewritten(lockfile, lock, expected):
    out = contents({MANIFEST: "name: my-recipe\n", lockfile: json.dumps(lock)})[lockfile]
    assert out == json.dumps(expected, indent=2, sort_keys=True, ensure_ascii=False) + "\n"


@pytest.mark.parametrize("lockfile", ["package-lock.json", "npm-shrinkwrap.json"])
def test_matching_lockfile_keeps_its_text(lockfile):
    text = '{"packages":{"":{"name":"my-recipe"}},  "name":"my-recipe"}'
    assert contents({MANIFEST: "name: x\n", lockfile: text})[lockfile] == text


@pytest.mark.parametrize(
    ("path", "text", "message"),
    [
        ("package-lock.json", None, "package-lock.json was not read"),
        ("pkg/npm-shrinkwrap.json", None, "pkg/npm-shrinkwrap.json was not read"),
        ("pkg/package-lock.json", "[]", "parsing pkg/package-lock.json: invalid type: sequence, expected a map at line 1 column 0"),
        ("npm-shrinkwrap.json", "{", "parsing npm-shrinkwrap.json: EOF while parsing an object at line 1 column 1"),
    ],
)
def test_bad_lockfile(path, text, message):
    folder = path.rpartition("/")[0]
    manifest = f"name: x\npath: {folder}\n" if folder else "name: x\n"
    assert failure({MANIFEST: manifest, path: text}) == message


def test_other_lockfiles_are_left_alone():
    files = {
        MANIFEST: "name: x\n",
        "pnpm-lock.yaml": "name: old\n",
        "yarn.lock": '"old@1":\n',
        "bun.lock": '{"name":"old"}',
    }
    out = contents(files)
    assert {k: v for k, v in out.items() if k != ".orvane/my-recipe.yaml"} == {
        k: v for k, v in files.items() if k != MANIFEST
    }


# ---- Order of failures and the final check ------------------------------------------------


def test_first_listed_broken_file_is_reported():
    files = [("package-lock.json", None), (MANIFEST, "name: x\n"), ("package.json", None)]
    assert failure(files) == "package-lock.json was not read"
    files = [("package.json", "[]"), ("package-lock.json", None), (MANIFEST, "name: x\n")]
    assert failure(files) == "parsing package.json: invalid type: sequence, expected a map at line 1 column 0"


def test_manifest_problems_come_before_package_files():
    files = [("package.json", None), (MANIFEST, "a: [\n")]
    assert failure(files).startswith("parsing Runtime manifest: ")


@pytest.mark.parametrize(
    ("files", "directories"),
    [
        ({MANIFEST: "name: x\n"}, (".orvane/my-recipe.yaml",)),
        ({MANIFEST: "name: x\n", ".orvane/my-recipe.yaml/notes.md": ""}, ()),
    ],
)
def test_target_path_collision_found_by_the_final_check(files, directories):
    assert failure(files, directories=directories) == "file/directory collision at '.orvane/my-recipe.yaml'"


@pytest.mark.parametrize("slug", ["con", "aux", "com1", "lpt9"])
def test_slug_naming_a_device_passes_the_slug_rule_but_not_the_target_path(slug):
    # The slug is well formed, so only the moved manifest's path is refused.
    assert failure({MANIFEST: "name: x\n"}, slug) == f"invalid output path '.orvane/{slug}.yaml'"
    # Without a manifest nothing moves and nothing is refused.
    assert contents({"README.md": "x"}, slug) == {"README.md": "x"}


def test_result_keeps_order_contents_and_directories():
    files = [
        ("z.md", "z"),
        ("package.json", '{"name":"old"}'),
        (".orvane/old.yml", "name: old\n"),
        ("skills/a/SKILL.md", None),
    ]
    out = identity(files, directories=["skills", "empty", "skills"])
    assert out == {
        "files": [
            {"path": "z.md", "content": "z"},
            {"path": "package.json", "content": '{\n  "name": "my-recipe"\n}\n'},
            {"path": ".orvane/my-recipe.yaml", "content": "name: my-recipe\n"},
            {"path": "skills/a/SKILL.md", "content": None},
        ],
        "directories": ["skills", "empty", "skills"],
    }


def test_malformed_snapshot():
    with pytest.raises(ValueError, match=r"^invalid recipe snapshot: "):
        _native.ensure_identity_json("{", "my-recipe")
