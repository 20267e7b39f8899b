"""Builders of the hostile inputs that the bounded tests feed the module and
that bench/bounds_bench.py, bench/hostile_paths_bench.py and
bench/gate_budget_bench.py time. Each takes the size that sets its cost, so
a test can build its input and the small reference of that input, and a
benchmark the sizes it compares, from one definition."""

from __future__ import annotations

import json

from conftest import snapshot_json, sources_json

PACKAGE = '{"name": "demo", "vrin": {}}'
MODEL = {"ai": {"model": "openrouter/x"}}
MIB = 1 << 20


def recipe(files: dict[str, str], vrin: dict, directories=()) -> str:
    """A Recipe snapshot: package.json with the vrin section, then the files."""
    return snapshot_json({"package.json": json.dumps({"name": "demo", "vrin": vrin}), **files}, directories)


def with_package(files: dict[str, str], directories=()) -> str:
    """A snapshot of the files after a package.json with an empty vrin."""
    return snapshot_json({"package.json": PACKAGE, **files}, directories)


# ---- Deep paths, globs and long segments ------------------------------------------------

DEEP_AGENT = "name: deep\nmodel:\n  name: openai/gpt-4o\n"
SKILLED_AGENT = "name: main\nmodel:\n  name: openai/gpt-4o\nskills: [deep]\n"
DEEP_SKILL = "---\nname: deep\n---\n"


def deep_path(depth: int) -> str:
    return "a/" * depth + "f"


def deep_check(depth: int, as_directory: bool = False) -> str:
    """A snapshot of package.json and one path `depth` directories deep, a
    file or a declared directory."""
    if as_directory:
        return snapshot_json({"package.json": "{}"}, [deep_path(depth)])
    return snapshot_json({"package.json": "{}", deep_path(depth): "x"})


def deep_leaf(depth: int, vrin: dict, top: str, leaf: str, content: str) -> str:
    """A Recipe with `leaf` at the bottom of a chain `depth` directories deep
    under `top`; a skill comes with an agent that references it."""
    files = {top + "a/" * depth + leaf: content}
    if leaf == "SKILL.md":
        files["agents/main.yaml"] = SKILLED_AGENT
    return recipe(files, vrin)


def deep_template(depth: int) -> str:
    return snapshot_json({"template.yaml": "", "template/" + deep_path(depth): "x"})


def deep_placeholders(length: int) -> tuple[str, str]:
    """A template file named by 1000 placeholders of a value `length`
    segments deep, and its values."""
    snapshot = snapshot_json({"template.yaml": "", "template/" + "{{v}}" * 1000: "x"})
    return snapshot, json.dumps({"v": "a/" * length + "b"})


def many_patterns(count: int) -> str:
    """`count` agent files and as many patterns, each naming the files that
    end in its number."""
    files = {f"agents/a{i}.yaml": "name: a\n" for i in range(count)}
    return recipe(files, {"agents": [f"agents/*{i}.yaml" for i in range(count)]})


def long_segment(length: int, head: str = "", piece: str = "", suffix: str = "") -> str:
    """The prompts pattern p/*a...a<piece>b* with a run of length / 4 bytes
    against the file p/<head>a...a<suffix> with a run of `length`."""
    name = head + "a" * length + suffix
    pattern = "p/*" + "a" * (length // 4) + piece + "b*"
    return recipe({"p/" + name: "x"}, {"prompts": [pattern]})


# ---- Gate patterns ----------------------------------------------------------------------


def gate_judge(literals: list[str]) -> str:
    """A valid judge file whose one gate entry matches `text` against each
    of the literals."""
    lines = ["name: demo", "instructions: grade", "llm:", "  model: m", "on:", "  - event: message", "    match:"]
    lines += ["      text:"] + [f"        - {json.dumps(literal)}" for literal in literals]
    return "\n".join(lines) + "\n"


def gate_arguments(name: str, literals: list[str]) -> tuple[str]:
    """The arguments of a Recipe check or a strict judge parse of that judge."""
    text = gate_judge(literals)
    if name == "check_recipe_files_json":
        return (with_package({"judges/a.yaml": text}),)
    return (sources_json({"judges/a.yaml": text}),)


# ---- YAML and JSON readers ------------------------------------------------------------------


def yaml_readers(text: str) -> dict[str, tuple[str, ...]]:
    """Each call that reads `text` as YAML, with its arguments."""
    return {
        "check_recipe_files_json": (with_package({"agents/a.yaml": text}),),
        "parse_judge_definitions_json": (sources_json({"judges/a.yaml": text}),),
        "parse_template_manifest_json": (text,),
        "ensure_identity_json": (snapshot_json({".orvane/x.yaml": text}), "x"),
    }


def alias_levels(scalar: str, levels: int = 4, width: int = 10) -> str:
    """`scalar` anchored once, then `levels` mappings of `width` aliases of
    the level below: width**levels copies of it."""
    lines = [f"a0: &a0 {scalar}"]
    for k in range(1, levels + 1):
        lines.append(f"a{k}: &a{k} [" + ", ".join([f"*a{k - 1}"] * width) + "]")
    return "\n".join(lines) + "\n"


def one_line_scalar(length: int) -> str:
    return "v: " + "a" * length + "\n"


def tag_directives(count: int) -> str:
    """`count` %TAG directives, each with a handle of its own."""
    return "".join(f"%TAG !t{i}! tag:example.com,2000:{i}/\n" for i in range(count))


def tagged_document(count: int) -> str:
    """The directives before a document that uses the last handle and the
    first."""
    return tag_directives(count) + f"--- !t{count - 1}!m\nname: !t0!s demo\n"


def long_tag_prefix(length: int) -> str:
    """A %TAG prefix of `length` bytes copied into each of a thousand tags."""
    return "%TAG !a! tag:" + "p" * length + "\n--- [" + ", ".join(["!a!x 1"] * 1000) + "]\n"


def aliased_tag(length: int) -> str:
    """A tag of `length` bytes on a scalar behind four levels of ten aliases."""
    return alias_levels("!<tag:" + "p" * length + "> x")


def falling_keys(count: int, repeat: bool = False) -> str:
    """A YAML mapping of `count` keys, each sorting before every key above
    it; with `repeat`, the lowest key once more at the end."""
    keys = [f"k{k:06d}" for k in range(count, 0, -1)] + (["k000001"] if repeat else [])
    return "".join(f"{key}: {len(key)}\n" for key in keys)


def falling_members(count: int) -> str:
    """A package.json whose config object has `count` members in falling
    key order, then the lowest key again with the value "last"."""
    members = ", ".join(f'"k{k:06d}": {k}' for k in range(count, 0, -1))
    return '{"name": "x", "vrin": {}, "config": {' + members + ', "k000001": "last"}}'


# ---- Templates ------------------------------------------------------------------------------


def doubling_chain(count: int, encoding: str = "") -> str:
    """template.yaml with `count` variables, each defaulting to the one before
    it twice over."""
    lines = ["variables:", "  - name: v0", "    default: 'x'"]
    for i in range(1, count):
        previous = f"{{{{v{i - 1}{encoding}}}}}"
        lines += [f"  - name: v{i}", f"    default: '{previous}{previous}'"]
    return "\n".join(lines) + "\n"


def render(files: dict[str, str], values: dict[str, str], directories=()) -> tuple[str, str]:
    """The arguments of render_template_json."""
    return snapshot_json(files, directories), json.dumps(values)


def defaults_of(count: int) -> tuple[str, str]:
    """`count` variables whose defaults each insert one supplied MiB."""
    lines = ["variables:", "  - name: big"]
    for i in range(count):
        lines += [f"  - name: copy{i}", "    default: '{{big}}'"]
    return "\n".join(lines) + "\n", json.dumps({"big": "b" * MIB})


# ---- Check reports past their bound -------------------------------------------------------
# Findings by the thousand that each quote a text of a megabyte; the files
# come without package.json (with_package adds it).

JUDGE = "name: same\ninstructions: grade\nllm:\n  model: m\n"


def duplicate_judges(count: int) -> dict[str, str]:
    """A judge file with a 1 MB path, then `count` of the same name."""
    files = {"judges/a" + "x" * 1_000_000 + ".yaml": JUDGE}
    files.update({f"judges/b{i:05}.yaml": JUDGE for i in range(count)})
    return files


def mcp_children(count: int) -> dict[str, str]:
    """An agent that selects 300 undeclared servers of 1 KB names, and
    `count` agents that inherit the selection."""
    servers = {f"s{i:03}" + "a" * 1000: {} for i in range(300)}
    files = {"agents/p.yaml": json.dumps({"name": "p", **MODEL, "mcp": {"servers": servers}})}
    files.update({f"agents/c{i:04}.yaml": json.dumps({"name": f"c{i}", "from": "p"}) for i in range(count)})
    return files


def missing_skills(count: int) -> dict[str, str]:
    """One agent named by a 1 MB text with `count` missing skills."""
    agent = {"name": "a" * 1_000_000, **MODEL, "skills": [f"s{i}" for i in range(count)]}
    return {"agents/a.yaml": json.dumps(agent)}


def walks_to_a_long_from(count: int) -> dict[str, str]:
    """`count` agents whose walks all reach one whose from names a missing
    1 MB name."""
    files = {"agents/t.yaml": json.dumps({"name": "t", **MODEL, "from": "g" * 1_000_000})}
    files.update({f"agents/c{i}.yaml": json.dumps({"name": f"c{i}", "from": "t"}) for i in range(count)})
    return files


def unknown_keys(folder: str, record: dict, count: int) -> dict[str, str]:
    """A file with a 1 MB path under `folder`: the record and `count`
    unknown keys."""
    keys = {f"k{i}": 0 for i in range(count)}
    return {folder + "a" * 1_000_000 + ".yaml": json.dumps({**record, **keys})}


AGENT_RECORD = {"name": "a", **MODEL}
JUDGE_RECORD = {"name": "a", "instructions": "x", "llm": {"model": "m"}}


def missing_subagents(count: int) -> dict[str, str]:
    """One agent with `count` missing subagents, each a short finding."""
    return {"agents/a.yaml": json.dumps({"name": "a", **MODEL, "subagents": [f"x{i}" for i in range(count)]})}


# ---- Identity rewrites ------------------------------------------------------------------

MANIFEST = ".orvane/recipe.yaml"


def aliased(anchored: str, aliases: int = 99) -> str:
    """A manifest that anchors a value once and aliases it: the rewrite
    writes every alias out in full."""
    return f"name: old\nbase: &z {anchored}\nrefs:\n" + "  - *z\n" * aliases


def zeros(count: int) -> str:
    return "[" + ", ".join(["0"] * count) + "]"
