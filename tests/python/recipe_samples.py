"""Deterministic sample inputs for the seven functions, numbered so that
each caller can have inputs of its own, and sized by argument: the
concurrency and memory tests use small ones, the benchmarks large ones."""

from __future__ import annotations

import json

JUDGE_TEMPLATE = """\
name: judge-{i}
description: Grades reply {i}
on:
  - event: message
    match:
      text: /^(hi|hello) {i}\\b/i
  - event: tool
    match:
      tool.name: /search-{i}|fetch/
llm:
  provider: openai
  model: gpt-4o-mini
  request:
    temperature: 0.2
    max_tokens: 512
  transport:
    timeout_ms: 30000
    max_retries: 2
  local:
    base_url: https://llm.example.com/v1
    api_key_env: LLM_API_KEY
instructions: |
  Grade whether reply {i} is concise.
"""

AGENT_TEMPLATE = """\
name: agent-{i}
description: Agent number {i}
ai:
  model: openai/gpt-4o
tools: [read_file, write_file]
skills: [notes-{skill}]
system_instructions:
  mode: append
  content: |
    You are agent {i}.
"""

MANIFEST_TEMPLATE = """\
version: 1
name: starter-{i}
description: Starter number {i}
variables:
  - name: project
    type: string
    default: demo-{i}
  - name: with_judges
    type: boolean
    default: "true"
  - name: replicas
    type: integer
    default: "{i}"
  - name: tone
    type: choice
    choices: [formal, casual]
    default: casual
"""


def snapshot(files: dict[str, str | None], directories=()) -> str:
    return json.dumps(
        {"files": [{"path": p, "content": c} for p, c in files.items()], "directories": list(directories)}
    )


def recipe_snapshot(i: int, agents: int = 4, broken: bool = False) -> str:
    """A Recipe with agents, skills, a judge file and a package.json; with
    broken=True some files carry findings."""
    files: dict[str, str | None] = {
        "package.json": json.dumps(
            {"name": f"recipe-{i}", "version": "1.0.0", "vrin": {"agents": ["agents"], "skills": ["skills"]}},
            indent=2,
        )
        + "\n",
    }
    for k in range(agents):
        files[f"agents/agent-{k}.yaml"] = AGENT_TEMPLATE.format(i=k, skill=k % 3)
    for s in range(3):
        files[f"skills/notes-{s}/SKILL.md"] = f"---\nname: notes-{s}\ndescription: Notes {s} for {i}\n---\nBody\n"
    files["judges/concise.yaml"] = JUDGE_TEMPLATE.format(i=i)
    if broken:
        files["agents/bad.yaml"] = f"name: Bad Name {i}\nai: [\n"
        files["judges/bad.yaml"] = f"name: bad-{i}\non: [{{event: nope}}]\n"
    return snapshot(files, ["agents", "skills", "judges"])


def judge_sources(i: int, count: int = 4, broken: bool = False) -> str:
    sources = [{"path": f"judges/j{k}.yaml", "content": JUDGE_TEMPLATE.format(i=i * 1000 + k)} for k in range(count)]
    if broken:
        sources.append({"path": "judges/zz.yaml", "content": f"name: judge-{i}\nllm: {{model: ' m'}}\n"})
    return json.dumps(sources)


def manifest_yaml(i: int) -> str:
    return MANIFEST_TEMPLATE.format(i=i)


def supplied_json(i: int) -> str:
    return json.dumps({"project": f"project-{i}", "tone": "formal" if i % 2 else "casual"})


def template_snapshot(i: int, files: int = 6, size: int = 200) -> str:
    """A template repository: template.yaml and files under template/ with
    placeholders in names and texts, each text about `size` bytes."""
    body = "Project {{ project }} runs {{ replicas }} replicas, tone {{ tone }}.\n" * max(1, size // 64)
    tree: dict[str, str | None] = {"template.yaml": manifest_yaml(i)}
    for k in range(files):
        tree[f"template/docs/{{{{ project }}}}-{k}.md.tmpl"] = body
    tree["template/package.json.tmpl"] = '{"name": "{{ project }}", "version": "0.1.0"}\n'
    tree["template/agents/main.yaml"] = AGENT_TEMPLATE.format(i=i, skill=0)
    return snapshot(tree, ["template"])


def variables_json(i: int) -> str:
    return json.dumps({"project": f"project-{i}", "with_judges": True, "replicas": i, "tone": "formal"})


def rendered_snapshot(i: int) -> str:
    """A rendered Recipe for the identity rewrite."""
    return snapshot(
        {
            "package.json": json.dumps({"name": "starter", "version": "0.1.0"}, indent=2) + "\n",
            "package-lock.json": json.dumps({"name": "starter", "lockfileVersion": 3,
                                             "packages": {"": {"name": "starter"}}}, indent=2) + "\n",
            ".orvane/starter.yaml": f"name: starter\ndescription: Rendered {i}\n",
            "agents/a.yaml": AGENT_TEMPLATE.format(i=i, skill=0),
        }
    )


def calls(i: int, size: int = 1):
    """One call of every function with inputs numbered i, as (name, args)."""
    return [
        ("check_recipe_files_json", (recipe_snapshot(i, agents=4 * size, broken=i % 2 == 1),)),
        ("parse_template_manifest_json", (manifest_yaml(i),)),
        ("resolve_template_variables_json", (manifest_yaml(i), supplied_json(i))),
        ("render_template_json", (template_snapshot(i, files=6 * size), variables_json(i))),
        ("ensure_identity_json", (rendered_snapshot(i), f"recipe-{i}", f"Recipe {i}")),
        ("parse_judge_definitions_json", (judge_sources(i, count=4 * size, broken=i % 3 == 2),)),
        ("judge_definition_schema_json", ()),
    ]
