"""Seed inputs for the fuzz targets.

    python3 fuzz/make_corpus.py builtin --out fuzz/corpus [--merge DIR]
        our own small hand-written seeds (the sample Recipe, a template
        repository, judge sources, URLs, gate patterns)
    python3 fuzz/make_corpus.py tests --out fuzz/corpus [--pythonpath DIR] [--merge DIR]
        every argument that the pytest suite hands to the seven functions,
        recorded while the suite runs against the module found on DIR
    python3 fuzz/make_corpus.py conformance --out DIR [--conformance DIR]
        the inputs of the public JSON, YAML and URL suites; these are not
        committed, scripts/fuzz_replay makes them at every replay

Each seed is one file named after the hash of its bytes, in a folder named
after its target (json, yaml, url, gate_pattern, check_json, check_tree,
manifest, resolve, render, identity, judges). Seeds larger than --max-bytes
are left out, so the committed set stays small. The tree form of a snapshot
is the one fuzz/fuzz_support.h reads.

With --merge DIR (the folder holding the <target>_fuzz binaries, such as
build/fuzz/fuzz), every target folder under --out is then cut down, the seeds
that were there before included, to the fewest seeds that still reach the
same code edges.
"""

from __future__ import annotations

import argparse
import base64
import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_CONFORMANCE = ROOT / "tests" / "data" / "conformance"
TARGETS = (
    "json", "yaml", "url", "gate_pattern", "check_json", "check_tree",
    "manifest", "resolve", "render", "identity", "judges",
)
REGEX_LITERAL = re.compile(r"/((?:[^/\n\\]|\\.)+)/([imsu]*)")
URL_TEXT = re.compile(r"""[a-zA-Z][a-zA-Z0-9+.-]*://[^\s'"]+""")


class Corpus:
    def __init__(self, out: pathlib.Path, max_bytes: int) -> None:
        self.out = out
        self.max_bytes = max_bytes
        self.added = {target: 0 for target in TARGETS}

    def add(self, target: str, data: str | bytes) -> None:
        if isinstance(data, str):
            data = data.encode("utf-8", "surrogatepass")
        if len(data) > self.max_bytes:
            return
        folder = self.out / target
        folder.mkdir(parents=True, exist_ok=True)
        path = folder / hashlib.sha1(data).hexdigest()
        if not path.exists():
            path.write_bytes(data)
            self.added[target] += 1


def tree_form(files, directories=(), extra: str = "") -> str | None:
    """The tree form of a snapshot, or None when a path or content would not
    survive it (a line feed in a path, a marker line inside a content)."""
    parts = [extra] if extra else []
    for entry in files:
        path, content = entry.get("path"), entry.get("content")
        if not isinstance(path, str) or "\n" in path:
            return None
        if content is None:
            parts.append(f"%%n {path}")
        elif not isinstance(content, str) or re.search(r"(^|\n)%%[fnd] ", content):
            return None
        else:
            parts.append(f"%%f {path}\n{content}")
    for path in directories:
        if not isinstance(path, str) or "\n" in path:
            return None
        parts.append(f"%%d {path}")
    return "\n".join(parts)


def add_yaml_texts(corpus: Corpus, files) -> None:
    for entry in files:
        path, content = entry.get("path"), entry.get("content")
        if isinstance(path, str) and isinstance(content, str):
            if path.endswith((".yaml", ".yml")):
                corpus.add("yaml", content)
            for match in REGEX_LITERAL.finditer(content):
                corpus.add("gate_pattern", bytes([len(match[2]) % 8]) + match[1].encode())
            for match in URL_TEXT.finditer(content):
                corpus.add("url", match[0])


def add_snapshot(corpus: Corpus, snapshot_text: str, target: str, extra: str = "") -> None:
    corpus.add("json", snapshot_text)
    try:
        snapshot = json.loads(snapshot_text)
    except ValueError:
        if target == "check":
            corpus.add("check_json", snapshot_text)
        return
    if not isinstance(snapshot, dict) or not isinstance(snapshot.get("files"), list):
        return
    files = [f for f in snapshot["files"] if isinstance(f, dict)]
    directories = snapshot.get("directories") or []
    if target == "check":
        corpus.add("check_json", snapshot_text)
    tree = tree_form(files, directories if isinstance(directories, list) else [], extra)
    if tree is not None:
        corpus.add({"check": "check_tree"}.get(target, target), tree)
    add_yaml_texts(corpus, files)


def record_call(corpus: Corpus, name: str, args: tuple, kwargs: dict) -> None:
    """One recorded call of a module function, as seeds."""
    values = list(args) + list(kwargs.values())
    # Only calls whose text arguments are texts (the name of the identity
    # rewrite may be None); the others test the binding, not the operations.
    if not all(isinstance(v, str) for v in values[:2]) or not all(isinstance(v, (str, type(None))) for v in values):
        return
    if name == "check_recipe_files_json" and len(values) == 1:
        add_snapshot(corpus, values[0], "check")
    elif name == "parse_template_manifest_json" and len(values) == 1:
        corpus.add("manifest", values[0])
        corpus.add("yaml", values[0])
    elif name == "resolve_template_variables_json" and len(values) == 2:
        corpus.add("resolve", f"{values[0]}\n%%\n{values[1]}")
        corpus.add("manifest", values[0])
        corpus.add("json", values[1])
    elif name == "render_template_json" and len(values) == 2:
        corpus.add("json", values[1])
        add_snapshot(corpus, values[0], "render", extra=values[1] if "\n" not in values[1] else "")
    elif name == "ensure_identity_json" and len(values) >= 2:
        slug = values[1]
        name_text = values[2] if len(values) > 2 else None
        if "\n" not in slug and (name_text is None or "\n" not in name_text):
            extra = slug if name_text is None else f"{slug}\n{name_text}"
            add_snapshot(corpus, values[0], "identity", extra=extra)
    elif name == "parse_judge_definitions_json" and len(values) == 1:
        corpus.add("json", values[0])
        try:
            sources = json.loads(values[0])
        except ValueError:
            return
        if isinstance(sources, list):
            sources = [s for s in sources if isinstance(s, dict)]
            tree = tree_form(sources)
            if tree is not None:
                corpus.add("judges", tree)
            for source in sources:
                if isinstance(source.get("content"), str):
                    corpus.add("yaml", source["content"])
            add_yaml_texts(corpus, sources)


# ---- Our own seeds ---------------------------------------------------------

TEMPLATE_MANIFEST = """\
version: 1
name: starter
description: A starter Recipe
variables:
  - name: project_name
    type: string
    prompt: Project name
    default: my-recipe
  - name: with_judges
    type: boolean
    default: "true"
  - name: replicas
    type: integer
    default: "2"
  - name: tone
    type: choice
    choices: [formal, casual]
    default: casual
  - name: judge_name
    type: string
    when: with_judges
    default: "{{ project_name }}-judge"
"""

JUDGE = """\
name: concise-answers
description: Answers stay short
on:
  - event: message
    match:
      text: /^(hi|hello)\\b/i
  - event: tool
    match:
      tool.name: /search|fetch/
llm:
  provider: openai
  model: gpt-4o-mini
  temperature: 0.2
  max_tokens: 512
  reasoning_effort: low
  timeout_ms: 30000
  max_retries: 2
  max_retry_delay_ms: 5000
  base_url: https://llm.example.com/v1
  api_key_env: LLM_API_KEY
instructions: |
  Grade whether the reply is concise.
"""

AGENT = """\
name: writer
from: base
description: Writes release notes
ai:
  provider: anthropic
  model: claude-3-haiku
  temperature: 0.7
session:
  max_turns: 20
tools:
  - read_file
  - write_file
mcp:
  servers:
    github: { tools: [search_issues] }
skills: [release-notes]
subagents: [reviewer]
system_instructions: |
  Keep it short.
"""

BASE_AGENT = "name: base\ndescription: Base agent\nai: {provider: openai, model: gpt-4o}\n"

SKILL = "---\nname: release-notes\ndescription: Drafts release notes\n---\n# Release notes\nWrite them.\n"

PACKAGE = {
    "name": "sample-recipe",
    "version": "1.0.0",
    "packageManager": "pnpm@9.0.0",
    "dependencies": {"left-pad": "1.3.0"},
    "vrin": {
        "agents": ["agents", "agents/*.yaml"],
        "skills": ["skills/**/SKILL.md"],
        "prompts": ["prompts/*.md"],
        "extensions": ["extensions/tools.js"],
        "channels": {"slack": {"requireReply": True}},
        "mcp": {"servers": ["github", "linear"]},
        "runtime": {"node": ">=20"},
    },
}

LOCAL_MCP = {"mcpServers": {"github": {"command": "gh-mcp", "args": ["--stdio"], "env": {"TOKEN": "${GH}"}}}}

URLS = [
    "https://llm.example.com/v1", "http://localhost:8080/v1", "http://127.0.0.1/", "http://[::1]:3000/x",
    "https://user:pw@host.example/", "https://example.com/?q=1#f", "https://xn--nxasmq6b.example/",
    "https://\u00e9xample.com/", "http://0x7f.1/", "http://[1:0::]/", "file:///etc/hosts", "mailto:x@example.com",
    "https://example.com:443/", "ws://a.b:65535/", "https://a%2Eb/", "http://192.168.0.257/",
]

GATE_PATTERNS = [
    "^(hi|hello)\\b", "search|fetch", "(?P<name>x+)", "[[:alpha:]_-]+", "\\pL\\p{Greek}", "a{1000}", "(a", "a)",
    "x**", "(?<=a)b", "\\1", "[z-a]", "a{2,1}", "(((((a)))))", "line one\nline two", "\\Q(*)\\E", ".*",
]


def write_builtin(corpus: Corpus) -> None:
    package = json.dumps(PACKAGE, indent=2) + "\n"
    recipe = [
        {"path": "package.json", "content": package},
        {"path": "pnpm-lock.yaml", "content": "lockfileVersion: '9.0'\n"},
        {"path": "agents/writer.yaml", "content": AGENT},
        {"path": "agents/base.yaml", "content": BASE_AGENT},
        {"path": "skills/release-notes/SKILL.md", "content": SKILL},
        {"path": "prompts/hello.md", "content": "Say hello.\n"},
        {"path": "extensions/tools.js", "content": "export default {};\n"},
        {"path": "judges/concise.yaml", "content": JUDGE},
        {"path": ".vrin/mcp.local.json", "content": json.dumps(LOCAL_MCP)},
        {"path": ".vrin/mcp.local.example.json", "content": json.dumps(LOCAL_MCP)},
        {"path": "assets/logo.png", "content": None},
    ]
    snapshot = json.dumps({"files": recipe, "directories": ["agents", "skills", "judges", "empty"]})
    record_call(corpus, "check_recipe_files_json", (snapshot,), {})
    record_call(corpus, "check_recipe_files_json", (json.dumps({"files": []}),), {})
    for file in recipe:
        if file["path"] != "package.json":
            alone = [{"path": "package.json", "content": package}, file]
            record_call(corpus, "check_recipe_files_json", (json.dumps({"files": alone}),), {})

    template = [
        {"path": "template.yaml", "content": TEMPLATE_MANIFEST},
        {"path": "template/package.json.tmpl", "content": '{"name": "{{ project_name }}", "version": "0.1.0"}\n'},
        {"path": "template/agents/{{ project_name }}.yaml.tmpl", "content": "name: {{ project_name }}\ntone: {{tone}}\n"},
        {"path": "template/judges/{{ judge_name }}.yaml", "content": JUDGE},
        {"path": "template/.orvane/runtime.yaml", "content": "name: starter\nreplicas: 2\n"},
        {"path": "template/README.md.tmpl", "content": "# {{ project_name }}\n{{ replicas }} replicas\n"},
        {"path": "README.md", "content": "outside the template\n"},
    ]
    template_snapshot = json.dumps({"files": template, "directories": ["template", "template/agents"]})
    variables = json.dumps({"project_name": "demo", "with_judges": True, "replicas": 3, "tone": "formal",
                            "judge_name": "demo-judge"})
    record_call(corpus, "parse_template_manifest_json", (TEMPLATE_MANIFEST,), {})
    record_call(corpus, "resolve_template_variables_json", (TEMPLATE_MANIFEST, '{"project_name": "demo"}'), {})
    record_call(corpus, "resolve_template_variables_json", (TEMPLATE_MANIFEST, '{"replicas": "x", "tone": "loud"}'), {})
    record_call(corpus, "render_template_json", (template_snapshot, variables), {})

    rendered = [
        {"path": "package.json", "content": '{\n  "name": "starter",\n  "version": "0.1.0"\n}\n'},
        {"path": "package-lock.json", "content": '{"name": "starter", "packages": {"": {"name": "starter"}}}'},
        {"path": "npm-shrinkwrap.json", "content": '{"name": "starter"}'},
        {"path": ".orvane/starter.yaml", "content": "name: starter\ndescription: The starter\n"},
        {"path": "agents/a.yaml", "content": "name: a\n"},
    ]
    rendered_snapshot = json.dumps({"files": rendered})
    record_call(corpus, "ensure_identity_json", (rendered_snapshot, "my-recipe", "My Recipe"), {})
    record_call(corpus, "ensure_identity_json", (rendered_snapshot, "my-recipe"), {})

    sources = [{"path": "judges/concise.yaml", "content": JUDGE},
               {"path": "judges/minimal.yaml", "content": "name: minimal\nllm: {provider: openai, model: m}\n"
                                                          "instructions: Grade it.\n"}]
    record_call(corpus, "parse_judge_definitions_json", (json.dumps(sources),), {})

    for url in URLS:
        corpus.add("url", url)
    for flags, pattern in enumerate(GATE_PATTERNS):
        corpus.add("gate_pattern", bytes([flags % 8]) + pattern.encode())
    for text in ['{"a": [1, -2, 3.5e-7, true, null, "\\u00e9\\ud83d\\ude00"]}', "[]", '"x"', "1e400", "-0", "[1,]"]:
        corpus.add("json", text)


# ---- Seeds from the pytest suite -------------------------------------------

CAPTURE_PLUGIN = '''
import json, os
from orvane_recipe_check import _native

_out = open(os.environ["RECIPE_CAPTURE_FILE"], "a", encoding="utf-8")
_names = [n for n in _native.__all__ if n != "__version__"]

def _wrap(name, function):
    def recorded(*args, **kwargs):
        try:
            _out.write(json.dumps({"name": name, "args": args, "kwargs": kwargs}, ensure_ascii=True) + "\\n")
        except (TypeError, ValueError):
            pass
        return function(*args, **kwargs)
    return recorded

for _name in _names:
    setattr(_native, _name, _wrap(_name, getattr(_native, _name)))
'''


def write_from_tests(corpus: Corpus, pythonpath: str) -> None:
    with tempfile.TemporaryDirectory() as work:
        plugin = pathlib.Path(work) / "recipe_capture.py"
        plugin.write_text(CAPTURE_PLUGIN)
        capture = pathlib.Path(work) / "calls.jsonl"
        env = dict(os.environ, RECIPE_CAPTURE_FILE=str(capture),
                   PYTHONPATH=os.pathsep.join([work, pythonpath, str(ROOT / "tests" / "python")]))
        # The suite's own verdicts do not matter here (wrapping the functions
        # changes what some host tests see); only the recorded calls do.
        subprocess.run([sys.executable, "-m", "pytest", "-q", "-p", "recipe_capture", "-p", "no:cacheprovider",
                        "--ignore", str(ROOT / "tests" / "python" / "test_memory.py"),
                        str(ROOT / "tests" / "python")], env=env, cwd=ROOT, capture_output=True)
        if not capture.exists():
            return
        with capture.open(encoding="utf-8") as lines:
            for line in lines:
                call = json.loads(line)
                record_call(corpus, call["name"], tuple(call["args"]), call["kwargs"])


# ---- Seeds from the conformance suites -------------------------------------

def write_conformance(corpus: Corpus, folder: pathlib.Path) -> None:
    for case in json.loads((folder / "json.json").read_text(encoding="utf-8")):
        corpus.add("json", base64.b64decode(case["input_base64"]))
    for case in json.loads((folder / "yaml.json").read_text(encoding="utf-8")):
        corpus.add("yaml", case["yaml"])
        corpus.add("manifest", case["yaml"])
    for case in json.loads((folder / "url.json").read_text(encoding="utf-8")):
        if isinstance(case, dict) and isinstance(case.get("input"), str):
            corpus.add("url", case["input"])
    for case in json.loads((folder / "idna.json").read_text(encoding="utf-8")):
        if isinstance(case, dict) and isinstance(case.get("input"), str):
            corpus.add("url", f"https://{case['input']}/x")


# ---- Minimising ------------------------------------------------------------

# A greedy cover of the code edges alone. With libFuzzer's default features
# an edge counts again for every hit-count bucket (1, 2, 3, 4-7, 8-15, ...),
# and as most loops run as often as their input is long, nearly every seed
# brings some bucket of its own and a merge keeps almost all of them.
MERGE_FLAGS = ("-set_cover_merge=1", "-use_counters=0", "-timeout=10", "-rss_limit_mb=2048",
               "-malloc_limit_mb=2048")


def minimise(out: pathlib.Path, fuzzers: pathlib.Path) -> dict[str, str]:
    """Cuts every target folder under `out` down to the seeds that libFuzzer's
    merge keeps; a folder is left as it was when the merge fails or has to
    restart past a crash or time-out (the seed that caused it would be lost)."""
    kept: dict[str, str] = {}
    for target in TARGETS:
        folder = out / target
        if not folder.is_dir() or not any(folder.iterdir()):
            continue
        binary = fuzzers / f"{target}_fuzz"
        with tempfile.TemporaryDirectory() as work:
            merged = pathlib.Path(work) / "merged"
            merged.mkdir()
            run = subprocess.run([str(binary), *MERGE_FLAGS, str(merged), str(folder)],
                                 env=dict(os.environ, ASAN_OPTIONS="detect_leaks=1"),
                                 capture_output=True, text=True, errors="replace")
            if run.returncode != 0 or "MERGE-OUTER: attempt 2" in run.stderr:
                sys.exit(f"make_corpus: merging {folder} failed; it is unchanged. The end of libFuzzer's output:\n"
                         + "\n".join(run.stderr.splitlines()[-20:]))
            # libFuzzer names each kept seed after the hash of its bytes, as add() does.
            chosen = {path.name for path in merged.iterdir()}
            seeds = list(folder.iterdir())
            for path in seeds:
                if path.name not in chosen:
                    path.unlink()
            for path in merged.iterdir():
                if not (folder / path.name).exists():
                    shutil.copyfile(path, folder / path.name)
        kept[target] = f"{len(seeds)}->{len(chosen)}"
    return kept


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("source", choices=["builtin", "tests", "conformance"])
    parser.add_argument("--out", type=pathlib.Path, required=True)
    parser.add_argument("--max-bytes", type=int, default=16384)
    parser.add_argument("--pythonpath", default=str(ROOT / "build" / "python"))
    parser.add_argument("--conformance", type=pathlib.Path, default=DEFAULT_CONFORMANCE)
    parser.add_argument("--merge", type=pathlib.Path, metavar="DIR",
                        help="then minimise every target folder under --out with the fuzz targets in DIR")
    args = parser.parse_args()
    if args.merge is not None:
        missing = [name for name in TARGETS if not (args.merge / f"{name}_fuzz").is_file()]
        if missing:
            sys.exit(f"make_corpus: no {missing[0]}_fuzz in {args.merge}; build the fuzz targets first "
                     "(scripts/fuzz_replay builds them in build/fuzz/fuzz)")
    corpus = Corpus(args.out, args.max_bytes if args.source != "conformance" else 1 << 20)
    if args.source == "builtin":
        write_builtin(corpus)
    elif args.source == "tests":
        write_from_tests(corpus, args.pythonpath)
    else:
        write_conformance(corpus, args.conformance)
    print(" ".join(f"{target}={count}" for target, count in corpus.added.items()))
    if args.merge is not None:
        kept = minimise(args.out, args.merge.resolve())
        print("kept " + " ".join(f"{target}={count}" for target, count in kept.items()))


if __name__ == "__main__":
    main()
