"""The package findings of the recipe check: package.json and its lockfiles,
the vrin section (resource lists and patterns, extension modules, channels,
MCP declarations, runtime) and the local MCP files under .vrin/."""

from __future__ import annotations

import json

import pytest

from conftest import snapshot_json
from orvane_recipe_check import _native

# An agents directory without YAML files satisfies the agents list without
# bringing agent files (and their findings) into the report.
AGENTS_DIR = ("agents",)


def check(files, directories=AGENTS_DIR):
    return json.loads(_native.check_recipe_files_json(snapshot_json(files, directories)))


def manifest(vrin=None, **fields):
    document = {"name": "demo", **fields}
    document["vrin"] = {} if vrin is None else vrin
    return json.dumps(document)


def findings(files, directories=AGENTS_DIR):
    """Each diagnostic as (code, path, message, help); help None when absent."""
    report = check(files, directories)
    for d in report["diagnostics"]:
        assert "span" not in d or d["code"] in {"package.manifest_malformed", "mcp.local_example_malformed"}
    return [(d["code"], d["path"], d["message"], d.get("help")) for d in report["diagnostics"]]


def section_findings(vrin, files=None, directories=AGENTS_DIR, **fields):
    """(code, message, help) of a manifest with this vrin value, all at package.json."""
    result = []
    for code, path, message, help_text in findings({"package.json": manifest(vrin, **fields), **(files or {})},
                                                   directories):
        assert path == "package.json"
        result.append((code, message, help_text))
    return result


# --- package.json itself -----------------------------------------------------

NOT_AN_OBJECT = ("package.manifest_invalid", "package.json must be an object", "make the top-level JSON value an object")


@pytest.mark.parametrize(
    "content, expected",
    [
        (None, ("package.manifest_unreadable", "package.json content was not provided",
                "supply package.json content to the validator")),
        ("[]", NOT_AN_OBJECT),
        ('"x"', NOT_AN_OBJECT),
        ("null", NOT_AN_OBJECT),
    ],
)
def test_unusable_manifest_gives_one_finding(content, expected):
    files = {"package.json": content, "package-lock.json": "{}", "yarn.lock": None}
    code, message, help_text = expected
    assert findings(files) == [(code, "package.json", message, help_text)]


def test_malformed_manifest_quotes_the_reader_and_has_a_span():
    report = check({"package.json": '{"name": "x",}', "yarn.lock": ""})
    [d] = report["diagnostics"]
    assert d["code"] == "package.manifest_malformed"
    assert d["message"].startswith("package.json is not valid JSON: ")
    assert d["message"].endswith(f" at line {d['span']['line']} column {d['span']['column']}")
    assert d["help"] == "fix package.json syntax"


@pytest.mark.parametrize("vrin", ["[]", '"agents"', "null", None])
def test_vrin_that_is_not_an_object(vrin):
    document = '{"name": "demo"' + ("" if vrin is None else f', "vrin": {vrin}') + "}"
    assert findings({"package.json": document}) == [
        ("package.vrin_missing", "package.json", "package.json is missing a vrin object",
         "add package.json#vrin; it may be empty when using conventional resource directories"),
    ]


NAME_MISSING = ("package.name_missing", "Package is missing name", "set package.json#name to the recipe identifier")


@pytest.mark.parametrize("name, expected", [(" my-recipe ", []), (42, [NAME_MISSING]), (" \u3000", [NAME_MISSING])])
def test_name(name, expected):
    assert section_findings({}, name=name) == expected


def test_name_absent():
    code, message, help_text = NAME_MISSING
    assert findings({"package.json": json.dumps({"vrin": {}})}) == [(code, "package.json", message, help_text)]


LOCKFILE_MISSING = ("package.lockfile_missing", "Recipe declares runtime dependencies but has no lockfile",
                    "commit pnpm-lock.yaml")


@pytest.mark.parametrize(
    "fields, files, directories, expected",
    [
        ({"dependencies": {}, "optionalDependencies": {"a": "1"}}, {}, AGENTS_DIR, [LOCKFILE_MISSING]),
        ({"dependencies": {"a": 1}}, {}, AGENTS_DIR, [LOCKFILE_MISSING]),  # values are not looked at
        ({"dependencies": {"a": "1"}}, {"pnpm-lock.yaml": None}, AGENTS_DIR, []),
        ({"dependencies": {"a": "1"}}, {}, ("agents", "pnpm-lock.yaml"), []),
        ({"dependencies": {}, "optionalDependencies": {}}, {}, AGENTS_DIR, []),
        ({"dependencies": ["a"]}, {}, AGENTS_DIR, []),
    ],
)
def test_lockfile_presence(fields, files, directories, expected):
    assert section_findings({}, files, directories, **fields) == expected


@pytest.mark.parametrize(
    "value, quoted",
    [
        (" pnpm@9.1.0 ", None),
        ("pnpm@9.12.0+sha512.abc", None),
        ("pnpm@10.0.0-rc.1", None),
        (7, None),
        (True, None),
        ("  ", None),
        ("pnpm@9", "pnpm@9"),
        (" yarn@1.22.19 ", "yarn@1.22.19"),
        ("pnpm@9.1.0.", "pnpm@9.1.0."),
        ("PNPM@9.1.0", "PNPM@9.1.0"),
    ],
)
def test_package_manager(value, quoted):
    expected = [] if quoted is None else [(
        "package.package_manager_not_pnpm",
        f"packageManager must be pnpm@<version>, not '{quoted}'",
        "Corepack rejects a bare name or a partial version; or remove the field",
    )]
    assert section_findings({}, packageManager=value) == expected


def not_pnpm(name):
    return ("package.lockfile_not_pnpm", name, f"Recipes install with pnpm, so {name} is never read",
            "delete it and commit pnpm-lock.yaml instead")


def test_foreign_lockfiles_in_fixed_order_even_without_content():
    files = {"package.json": manifest(), "yarn.lock": None, "npm-shrinkwrap.json": None, "package-lock.json": "[]"}
    assert findings(files, ("agents", "x/yarn.lock")) == [
        not_pnpm("package-lock.json"), not_pnpm("npm-shrinkwrap.json"), not_pnpm("yarn.lock"),
    ]
    # A directory of that name is no lockfile.
    assert findings({"package.json": manifest()}, ("agents", "yarn.lock")) == []


def test_malformed_npm_lockfile():
    [first, second] = findings({"package.json": manifest(), "package-lock.json": '{"name": '})
    assert first == not_pnpm("package-lock.json")
    code, path, message, help_text = second
    assert (code, path, help_text) == ("package.lockfile_malformed", "package-lock.json",
                                       "regenerate the lockfile from the current package.json")
    assert message.startswith("package-lock.json is not valid JSON: ") and " at line 1 column " in message


def mismatch(lockfile, label, field, lock_value, package_value):
    return (f"package.lockfile_{field}_mismatch", lockfile,
            f"{lockfile} {label} {field} '{lock_value}' does not match package.json '{package_value}'",
            "regenerate the lockfile after changing Recipe identity")


def test_npm_lockfile_identity_at_both_locations():
    lock = {"name": "old", "version": "0.9.0", "packages": {"": {"name": " older ", "version": "0.8.0"}}}
    shrinkwrap = {"name": " new-recipe ", "version": None, "packages": {"": "not an object"}}
    files = {
        "package.json": manifest(name="new-recipe", version="1.0.0"),
        "npm-shrinkwrap.json": json.dumps(shrinkwrap | {"version": "2.0.0"}),
        "package-lock.json": json.dumps(lock),
    }
    assert findings(files) == [
        not_pnpm("package-lock.json"),
        not_pnpm("npm-shrinkwrap.json"),
        mismatch("package-lock.json", "top-level", "name", "old", "new-recipe"),
        mismatch("package-lock.json", "top-level", "version", "0.9.0", "1.0.0"),
        mismatch("package-lock.json", 'packages[""]', "name", "older", "new-recipe"),
        mismatch("package-lock.json", 'packages[""]', "version", "0.8.0", "1.0.0"),
        mismatch("npm-shrinkwrap.json", "top-level", "version", "2.0.0", "1.0.0"),
    ]


def test_npm_lockfile_values_that_are_not_compared():
    lock = {"name": "", "version": "9.9.9", "packages": {"": {"name": None}}}
    files = {"package.json": manifest(name="demo"), "package-lock.json": json.dumps(lock)}
    assert findings(files) == [not_pnpm("package-lock.json")]  # no package version, blank lock name


# --- vrin keys and resource lists --------------------------------------------

AGENTS_HELP = "add agents/*.yaml or configure package.json#vrin.agents"
NO_AGENTS_LIST = ("package.agents_missing",
                  "Recipe has no package.json#vrin.agents and no conventional agents directory", AGENTS_HELP)
NO_LOADABLE_AGENTS = ("package.agents_missing", "Recipe declares no loadable agents", AGENTS_HELP)


def test_unknown_keys_in_byte_order_and_the_case_sensitive_agents_key():
    vrin = {"zeta": 1, "Agents": ["agents"], "runtime": {}}
    unknown = "remove unknown vrin keys or update orvane-recipe-check if this is a new recipe field"
    assert section_findings(vrin, directories=()) == [
        ("vrin.unknown_key", "package.json#vrin contains unknown key 'Agents'", unknown),
        ("vrin.unknown_key", "package.json#vrin contains unknown key 'zeta'", unknown),
        NO_AGENTS_LIST,
        NO_LOADABLE_AGENTS,
    ]


@pytest.mark.parametrize(
    "vrin, directories, expected",
    [
        ({}, AGENTS_DIR, []),
        ({}, (), [NO_AGENTS_LIST, NO_LOADABLE_AGENTS]),
        ({"agents": []}, AGENTS_DIR, [NO_LOADABLE_AGENTS]),
        ({"agents": None}, AGENTS_DIR, [
            ("vrin.agents_invalid", "package.json#vrin.agents must be an array of strings",
             "use a list of relative resource paths"),
            NO_LOADABLE_AGENTS,
        ]),
        ({"agents": "agents"}, AGENTS_DIR, [
            ("vrin.agents_invalid", "package.json#vrin.agents must be an array of strings",
             "use a list of relative resource paths"),
            NO_LOADABLE_AGENTS,
        ]),
    ],
)
def test_agents_list_presence(vrin, directories, expected):
    assert section_findings(vrin, directories=directories) == expected


def test_conventional_path_may_be_a_file():
    report = check({"package.json": manifest(), "agents": "", "skills": ""}, ())
    assert report["diagnostics"] == []
    assert report["resources"] == {"agents": 0, "extensions": 0, "prompts": 0, "skills": 1}


def test_list_items_all_findings_before_pattern_findings():
    vrin = {"prompts": ["missing"], "agents": ["agents", 3, " ", " agents\t", ""]}
    bad_item = "remove the entry or replace it with a relative resource path"
    assert section_findings(vrin) == [
        ("vrin.agents_invalid", "package.json#vrin.agents[1] must be a non-empty string", bad_item),
        ("vrin.agents_invalid", "package.json#vrin.agents[2] must be a non-empty string", bad_item),
        ("vrin.agents_duplicate", "package.json#vrin.agents contains duplicate entry 'agents'", "remove duplicate entries"),
        ("vrin.agents_invalid", "package.json#vrin.agents[4] must be a non-empty string", bad_item),
        ("package.prompts_unmatched", "package.json#vrin.prompts pattern 'missing' matched no files",
         "update or remove the unmatched resource pattern"),
    ]


def test_duplicate_entries_are_expanded_again_but_resolve_once():
    report = check({"package.json": manifest({"skills": ["skills", " skills "]})}, ("agents", "skills"))
    assert [d["message"] for d in report["diagnostics"]] == [
        "package.json#vrin.skills contains duplicate entry 'skills'"
    ]
    assert report["resources"]["skills"] == 1


def duplicate(kind, entry):
    return (f"vrin.{kind}_duplicate", "package.json", f"package.json#vrin.{kind} contains duplicate entry '{entry}'")


def unmatched(kind, entry):
    return (f"package.{kind}_unmatched", "package.json", f"package.json#vrin.{kind} pattern '{entry}' matched no files")


def non_loadable(path, entry):
    return ("package.extensions_non_loadable", path,
            f"package.json#vrin.extensions pattern '{entry}' matched no loadable extension modules")


# A repeated entry reports what it reports at each of its places, with the
# other entries' findings in between; what it resolves to counts once.
@pytest.mark.parametrize(
    "vrin, files, expected, count",
    [
        ({"prompts": ["missing", "prompts", "missing"]}, ["prompts/a.md"],
         [duplicate("prompts", "missing"), unmatched("prompts", "missing"), unmatched("prompts", "missing")], 1),
        ({"agents": ["../x", "agents", " ../x"]}, [],
         [duplicate("agents", "../x")]
         + [("package.agents_invalid", "package.json", "resource pattern '../x' escapes the recipe directory")] * 2, 0),
        ({"extensions": ["ext/*", "missing", " ext/*", "ext/*"]}, ["ext/a.md", "ext/b.md", "ext/c.ts"],
         [duplicate("extensions", "ext/*"), duplicate("extensions", "ext/*"),
          non_loadable("ext/a.md", "ext/*"), non_loadable("ext/b.md", "ext/*"), unmatched("extensions", "missing")]
         + [non_loadable("ext/a.md", "ext/*"), non_loadable("ext/b.md", "ext/*")] * 2, 1),
        ({"skills": ["skills/*", "skills/**", "skills/*"]}, ["skills/a/x.md", "skills/b.md"],
         [duplicate("skills", "skills/*")], 4),
    ],
)
def test_repeated_entries_report_again_at_each_place(vrin, files, expected, count):
    report = check({"package.json": manifest(vrin), **{f: "" for f in files}})
    assert [(d["code"], d["path"], d["message"]) for d in report["diagnostics"]] == expected
    assert report["resources"][next(iter(vrin))] == count


def test_pattern_validation_and_expansion():
    vrin = {"agents": ["/etc/agents", "../x", "a\\..\\b", "a/..b", ".\\agents", "agents/", "./agents"]}
    relative = "use paths relative to the recipe directory"
    unmatched = "update or remove the unmatched resource pattern"
    assert section_findings(vrin) == [
        ("package.agents_invalid", "resource pattern '/etc/agents' must be relative", relative),
        ("package.agents_invalid", "resource pattern '../x' escapes the recipe directory", relative),
        ("package.agents_invalid", "resource pattern 'a\\..\\b' escapes the recipe directory", relative),
        ("package.agents_unmatched", "package.json#vrin.agents pattern 'a/..b' matched no files", unmatched),
        ("package.agents_unmatched", "package.json#vrin.agents pattern '.\\agents' matched no files", unmatched),
        ("package.agents_unmatched", "package.json#vrin.agents pattern 'agents/' matched no files", unmatched),
    ]


def test_glob_patterns_count_files_and_directories():
    files = {
        "package.json": manifest({"prompts": ["prompts/**"], "skills": ["skills/*.md", "skills/a?c"]}),
        "prompts/a.md": "", "prompts/deep/b.md": "",
        "skills/x.md": "", "skills/sub/y.md": "", "skills/a\u00e9c": "",
    }
    report = check(files)
    assert report["diagnostics"][0]["message"] == "package.json#vrin.skills pattern 'skills/a?c' matched no files"
    # prompts, prompts/a.md, prompts/deep, prompts/deep/b.md
    assert report["resources"] == {"agents": 0, "extensions": 0, "prompts": 4, "skills": 1}


# --- extension modules -----------------------------------------------------------

NON_LOADABLE_HELP = ("point extension patterns at modules or directories with an index, direct modules, "
                     "or indexed child directories")


@pytest.mark.parametrize(
    "entry, files, count, non_loadable",
    [
        ("ext", ["ext/index.ts", "ext/index.js"], 1, []),
        ("ext", ["ext/a.ts", "ext/README.md", "ext/tool/index.js", "ext/tool/index.ts", "ext/tool/util.ts",
                 "ext/deep/er/index.ts"], 2, []),
        ("ext/*", ["ext/a.ts", "ext/notes.md"], 1, ["ext/notes.md"]),
        ("ext", ["ext/.ts", "ext/x.TS"], 0, ["ext"]),
        ("ext/a.mjs", ["ext/a.mjs"], 1, []),
    ],
)
def test_extension_modules(entry, files, count, non_loadable):
    snapshot = {"package.json": manifest({"extensions": [entry]}), **{f: "" for f in files}}
    report = check(snapshot)
    assert report["resources"]["extensions"] == count
    assert [(d["code"], d["path"], d["message"], d["help"]) for d in report["diagnostics"]] == [
        ("package.extensions_non_loadable", path,
         f"package.json#vrin.extensions pattern '{entry}' matched no loadable extension modules", NON_LOADABLE_HELP)
        for path in non_loadable
    ]


def test_extensions_have_no_conventional_path():
    report = check({"package.json": manifest(), "extensions/index.ts": ""})
    assert report["resources"]["extensions"] == 0
    assert section_findings({"extensions": ["extensions"]}) == [
        ("package.extensions_unmatched", "package.json#vrin.extensions pattern 'extensions' matched no files",
         "update or remove the unmatched resource pattern")
    ]


# --- channels --------------------------------------------------------------------

CHAT_PACKAGE = "@orvane-ai/recipe-channel-chat"


def channel_findings(channels, dependencies=None, **fields):
    if dependencies is not None:
        fields["dependencies"] = dependencies
    result = section_findings({"channels": channels}, {"pnpm-lock.yaml": ""}, **fields)
    assert all(code == "vrin.channels_invalid" for code, _, _ in result)
    return [(message, help_text) for _, message, help_text in result]


REQUIRES_CHAT = ("package.json#vrin.channels provider 'chat' requires dependency '@orvane-ai/recipe-channel-chat'",
                 "add the channel package to package.json#dependencies and commit the lockfile")


@pytest.mark.parametrize(
    "channels, dependencies, expected",
    [
        ([], None, []),
        ([{"provider": " chat "}], {CHAT_PACKAGE: "1.0.0"}, []),
        ([{"provider": "chat"}], {CHAT_PACKAGE: " "}, [REQUIRES_CHAT]),
        ({"provider": "chat"}, None, [("package.json#vrin.channels must be an array", "use a list of channel declarations")]),
        ([{"provider": "chat"}, {"provider": "chat\t"}], None, [
            REQUIRES_CHAT,
            ("package.json#vrin.channels contains duplicate provider 'chat'", "declare each channel provider once"),
            REQUIRES_CHAT,
        ]),
        ([3, {"x": 1, "commands": ["a", " a"], "requireReply": None}], None, [
            ("package.json#vrin.channels[0] must be an object", "remove the entry or make it a channel declaration"),
            ("package.json#vrin.channels[1] contains unknown field 'x'",
             "use provider, optional commands, and optional requireReply"),
            ("package.json#vrin.channels[1].requireReply must be a boolean", "use true or false"),
            ("package.json#vrin.channels[1].provider must be non-empty", "name the channel provider"),
        ]),
    ],
)
def test_channels(channels, dependencies, expected):
    assert channel_findings(channels, dependencies) == expected


def test_optional_dependencies_do_not_provide_channels():
    channels = [{"provider": "chat"}]
    assert channel_findings(channels, optionalDependencies={CHAT_PACKAGE: "1"}) == [REQUIRES_CHAT]


@pytest.mark.parametrize("commands", [["a", "a"], ["a", " "], ["a", 1], "a", [None, None]])
def test_channel_commands_give_one_finding(commands):
    channels = [{"provider": "chat", "commands": commands, "requireReply": "true"}]
    assert channel_findings(channels, {CHAT_PACKAGE: "1"}) == [
        ("package.json#vrin.channels[0].requireReply must be a boolean", "use true or false"),
        ("package.json#vrin.channels[0].commands must be an array of unique non-empty strings",
         "use a list of unique command names"),
    ]


# --- MCP declarations ------------------------------------------------------------

SERVER_0 = "package.json#vrin.mcp.servers[0]"


def mcp_findings(mcp, files=None, directories=AGENTS_DIR):
    return section_findings({"mcp": mcp}, files, directories)


def mcp_invalid(message, help_text):
    return ("vrin.mcp_invalid", message, help_text)


@pytest.mark.parametrize(
    "mcp, expected",
    [
        ({}, []),
        ([], [mcp_invalid("package.json#vrin.mcp must be an object",
                          "remove mcp for no access, or use manifests and servers")]),
        ({"tools": 1, "manifests": "m.json", "servers": {}}, [
            mcp_invalid("package.json#vrin.mcp contains unknown field 'tools'", "use only manifests and servers"),
            mcp_invalid("package.json#vrin.mcp.manifests must be an array of strings",
                        "use a list of relative manifest paths"),
            mcp_invalid("package.json#vrin.mcp.servers must be an array", "use a list of MCP server declarations"),
        ]),
        ({"manifests": ["m.json", " m.json", 5, "mcp", "../m", "gone/*.json"]}, [
            mcp_invalid("package.json#vrin.mcp.manifests contains duplicate entry 'm.json'",
                        "remove duplicate MCP manifest declarations"),
            mcp_invalid("package.json#vrin.mcp.manifests[2] must be a non-empty string",
                        "remove the entry or provide a relative manifest path"),
            ("vrin.mcp_manifest_invalid", "resource pattern '../m' escapes the recipe directory",
             "use manifest paths relative to the recipe directory"),
            ("vrin.mcp_manifest_missing", "MCP manifest pattern 'gone/*.json' matched no files",
             "add the manifest file or update package.json#vrin.mcp"),
        ]),
    ],
)
def test_mcp_object_and_manifests(mcp, expected):
    assert mcp_findings(mcp, {"m.json": "{}"}, ("agents", "mcp")) == expected


def test_mcp_server_ids():
    servers = [{"id": "GitHub"}, {"id": "github"}, {"id": " github "}, {"id": "  "}, "x", {"id": 3, "required": None}]
    assert mcp_findings({"servers": servers}) == [
        mcp_invalid("package.json#vrin.mcp server id 'github' collides after normalization",
                    "use server ids that remain unique after normalization"),
        mcp_invalid("package.json#vrin.mcp contains duplicate server id 'github'", "remove the duplicate server"),
        mcp_invalid("package.json#vrin.mcp server id 'github' collides after normalization",
                    "use server ids that remain unique after normalization"),
        mcp_invalid("package.json#vrin.mcp.servers[3].id must be a non-empty string",
                    "give the server a non-empty identifier"),
        mcp_invalid("package.json#vrin.mcp.servers[4] must be an object",
                    "remove the entry or make it a server declaration"),
        mcp_invalid("package.json#vrin.mcp.servers[5].id must be a non-empty string",
                    "give the server a non-empty identifier"),
        mcp_invalid("package.json#vrin.mcp.servers[5].required must be boolean",
                    "remove required or set it to a boolean value"),
    ]


def selector(field, entry):
    allowed = "an exact tool name or '*'" if field == "include" else "an exact tool name"
    return ("vrin.mcp_selector_invalid", f"{SERVER_0}.tools.{field} entry '{entry}' must be {allowed}", None)


@pytest.mark.parametrize(
    "server, expected",
    [
        ({"id": "s", "required": True, "tools": {"include": ["*", "read"], "exclude": ["write"]}}, []),
        ({"id": "s", "x": 1, "tools": []}, [
            mcp_invalid(f"{SERVER_0} contains unknown field 'x'", "use only id, required, and tools"),
            mcp_invalid(f"{SERVER_0}.tools must be an object", "remove tools for no access, or declare a tool policy"),
        ]),
        ({"id": "s", "tools": {"include": "read", "only": 1}}, [
            mcp_invalid(f"{SERVER_0}.tools contains unknown field 'only'", "use only include and exclude"),
            mcp_invalid(f"{SERVER_0}.tools.include must be an array of strings",
                        "use a list containing only non-empty strings"),
        ]),
        ({"id": "s", "tools": {"exclude": ["*", "read*", " "], "include": ["read*", "a", " a", 7]}}, [
            mcp_invalid(f"{SERVER_0}.tools.include contains duplicate entry 'a'", "remove duplicate entries"),
            mcp_invalid(f"{SERVER_0}.tools.include[3] must be a non-empty string",
                        "remove the entry or replace it with a non-empty string"),
            selector("include", "read*"),
            mcp_invalid(f"{SERVER_0}.tools.exclude[2] must be a non-empty string",
                        "remove the entry or replace it with a non-empty string"),
            selector("exclude", "*"),
            selector("exclude", "read*"),
            selector("exclude", ""),
        ]),
    ],
)
def test_mcp_server_tools(server, expected):
    assert mcp_findings({"servers": [server]}) == expected


# --- runtime ---------------------------------------------------------------------


def runtime_findings(runtime, files=None, directories=AGENTS_DIR):
    result = section_findings({"runtime": runtime}, files, directories)
    assert all(help_text is None for _, _, help_text in result)
    return [(code, message) for code, message, _ in result]


def runtime_invalid(message):
    return ("vrin.runtime_invalid", message)


def path_invalid(key, value):
    return ("vrin.runtime_path_invalid", f"package.json#vrin.runtime.python.{key} must resolve inside the recipe: {value}")


PACKAGES_FINDING = runtime_invalid("package.json#vrin.runtime.system.packages must contain only { id, version } objects")


@pytest.mark.parametrize(
    "runtime, expected",
    [
        ({}, []),
        ("x", [runtime_invalid("package.json#vrin.runtime must be an object")]),
        ({"python": "x", "system": 3, "node": 1}, [
            runtime_invalid("package.json#vrin.runtime contains unknown field 'node'"),
            runtime_invalid("package.json#vrin.runtime.python must be an object"),
        ]),
        ({"python": {}}, [
            runtime_invalid("package.json#vrin.runtime.python.project must be a non-empty relative path"),
            runtime_invalid("package.json#vrin.runtime.python.lockfile must be a non-empty relative path"),
        ]),
        ({"python": {"project": " py ", "lockfile": "py/uv.lock", "version": [], "imports": [], "x": 0}}, [
            runtime_invalid("package.json#vrin.runtime.python contains unknown field 'x'"),
        ]),
        ({"python": {"project": "py/uv.lock", "lockfile": "py", "imports": ["a", "a", " "]}}, [
            path_invalid("project", "py/uv.lock"),
            path_invalid("lockfile", "py"),
            runtime_invalid("package.json#vrin.runtime.python.imports must be an array of non-empty module names"),
        ]),
        ({"system": {}}, [PACKAGES_FINDING]),
        ({"system": {"packages": [], "apt": 1}},
         [runtime_invalid("package.json#vrin.runtime.system contains unknown field 'apt'")]),
        ({"system": {"packages": [{"id": "a", "version": "1"}, {"id": "b", "version": "1", "x": 1}, 3]}},
         [PACKAGES_FINDING]),
        ({"system": {"packages": [{"id": "a", "version": " "}]}}, [PACKAGES_FINDING]),
        ({"system": []}, [runtime_invalid("package.json#vrin.runtime.system must be an object")]),
    ],
)
def test_runtime(runtime, expected):
    assert runtime_findings(runtime, {"py/uv.lock": ""}) == expected


@pytest.mark.parametrize("project", ["./py", "py/", "/py", "py\\src", "pyfile"])
def test_runtime_project_must_already_be_a_snapshot_directory(project):
    python = {"project": project, "lockfile": "py/uv.lock"}
    files = {"py/uv.lock": "", "py/src/x.py": "", "pyfile": ""}
    assert runtime_findings({"python": python}, files) == [path_invalid("project", project)]


# --- local MCP files -------------------------------------------------------------

BINDING = ".vrin/mcp.local.json"
EXAMPLE = ".vrin/mcp.local.example.json"
BINDING_PREFIX = "Local capability configuration must not be distributed with a Recipe: "
BINDING_HELP = ("commit only evaluation bindings: every server streamable_http to a loopback URL such as "
                "http://localhost:<port>/mcp, with no auth flow; keep any other local configuration out of the Recipe")
URL_PROBLEM = ("servers[{}].url must be an absolute HTTP(S) URL to a loopback host (localhost, 127.0.0.0/8 or ::1); "
               "an environment reference is not expanded in a committed binding")


def binding_problems(content):
    result = []
    for code, path, message, help_text in findings({"package.json": manifest(), BINDING: content}):
        assert (code, path, help_text) == ("package.local_config_present", BINDING, BINDING_HELP)
        assert message.startswith(BINDING_PREFIX)
        result.append(message[len(BINDING_PREFIX):])
    return result


def binding(*servers):
    return json.dumps({"servers": list(servers)})


@pytest.mark.parametrize(
    "content, expected",
    [
        (None, [".vrin/mcp.local.json content was not provided, so it cannot be accepted as an evaluation binding"]),
        ("{}", []),
        (binding(), []),
        ("[]", [".vrin/mcp.local.json must be an object"]),
        ('{"servers": {}}', ["servers must be an array"]),
        (binding({"url": "http://127.0.0.1:3000/mcp"}), []),
        (binding({"url": "http://localhost/mcp", "transport": " streamable_http ", "headers": {"a": ""}}), []),
        (binding({"transport": "sse", "auth": {}, "command": "x", "url": "https://example.com/mcp"}), [
            "servers[0].transport must be streamable_http",
            "servers[0].auth binds more than a loopback endpoint",
            "servers[0].command binds more than a loopback endpoint",
            URL_PROBLEM.format(0),
        ]),
        (binding({"url": "http://localhost", "auth": None, "transport": 1}), [
            "servers[0].transport must be streamable_http",
            "servers[0].auth binds more than a loopback endpoint",
        ]),
        (binding({"url": "http://localhost", "headers": {"b": 1, "a": "x", "c": None}}), [
            "servers[0].headers.b must be a string",
            "servers[0].headers.c must be a string",
        ]),
        (binding({"url": "http://localhost", "headers": None}), ["servers[0].headers must be an object"]),
        (binding(3, {"url": "ws://localhost"}), ["servers[0] must be an object", URL_PROBLEM.format(1)]),
        (binding({}), [URL_PROBLEM.format(0)]),
    ],
)
def test_local_binding(content, expected):
    assert binding_problems(content) == expected


def test_local_binding_malformed_has_no_span():
    [problem] = binding_problems("{")
    assert problem.startswith(".vrin/mcp.local.json is not valid JSON: ")
    assert " at line 1 column " in problem


@pytest.mark.parametrize(
    "url, loopback",
    [
        ("http://LOCALHOST:9/x", True),
        ("https://127.5.6.7/", True),
        ("http://127.1/", True),
        ("http://[::1]:8080/mcp", True),
        ("http://[0:0:0:0:0:0:0:1]/", True),
        (" http://localhost ", True),
        ("localhost:8080", False),
        ("ws://localhost/", False),
        ("http://localhost./", False),
        ("http://[::ffff:127.0.0.1]/", False),
        ("${MCP_URL}", False),
        ("/mcp", False),
        ("http://128.0.0.1/", False),
        ("http://localhost.example.com/", False),
        ("", False),
        (3, False),
    ],
)
def test_local_binding_loopback_rule(url, loopback):
    assert binding_problems(binding({"url": url})) == ([] if loopback else [URL_PROBLEM.format(0)])


def example_findings(content):
    return [(c, m, h) for c, p, m, h in findings({"package.json": manifest(), EXAMPLE: content}) if p == EXAMPLE]


def example_invalid(message, help_text):
    return ("mcp.local_example_invalid", message, help_text)


FIELD_HELP = "remove the field or provide a non-empty value"


@pytest.mark.parametrize(
    "content, expected",
    [
        (None, [("mcp.local_example_unreadable", "MCP local example content was not provided",
                 "supply .vrin/mcp.local.example.json content to the validator")]),
        ("{}", []),
        ('"x"', [example_invalid(".vrin/mcp.local.example.json must be an object",
                                 "fix the file structure or remove the optional example")]),
        ('{"servers": 1}', [example_invalid(".vrin/mcp.local.example.json servers must be an array",
                                            "fix the server list or remove the optional example")]),
        (binding({"transport": "sse", "url": "https://example.com"}), []),
        (binding({"url": 42, "id": ""}, None, {"headers": []}, {"headers": {"k": 1, "j": "v"}, "name": " "}), [
            example_invalid("servers[0].id must be a non-empty string", FIELD_HELP),
            example_invalid("servers[0].url must be a non-empty string", FIELD_HELP),
            example_invalid("servers[1] must be an object", "fix the server entry or remove it"),
            example_invalid("servers[2].headers must be an object", "remove headers or make it a string-valued mapping"),
            example_invalid("servers[3].name must be a non-empty string", FIELD_HELP),
            example_invalid("servers[3].headers.k must be a string", "remove the header or provide a string value"),
        ]),
    ],
)
def test_local_example(content, expected):
    assert example_findings(content) == expected


def test_local_example_malformed_has_a_span():
    report = check({"package.json": manifest(), EXAMPLE: '{\n "servers": [,]}'})
    [d] = report["diagnostics"]
    assert d["code"] == "mcp.local_example_malformed" and d["path"] == EXAMPLE
    assert d["span"]["line"] == 2
    assert d["message"].startswith(".vrin/mcp.local.example.json is not valid JSON: ")
    assert d["message"].endswith(f" at line 2 column {d['span']['column']}")
    assert d["help"] == "fix the local MCP config template JSON"
