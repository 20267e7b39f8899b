"""The agents of a Recipe checked together: from chains, cycles, model names,
skill and subagent references and MCP access, on a Recipe of many agents.

Builds a Recipe of N agents (2000 by default): chains of 129 agents (128
from links, one past the accepted depth), cycles of 100 agents (closed
before the depth limit) and of 200 agents (longer than the limit), each
agent with skills, subagents and an MCP selection, beside a package MCP
policy and a skills directory. Times check_recipe_files_json on it and on
the same agents without from (which costs the per-file checks alone), the
difference being the work across agents. The check runs on a thread with a
256 KiB stack, so a walk that recursed once per from link would show.

Usage: PYTHONPATH=<build>/python python bench/agents_bench.py [--agents N] [--rounds R]
"""

import argparse
import json
import statistics
import threading
import time

from orvane_recipe_check import _native

CHAIN = 129
SHORT_CYCLE = 100
LONG_CYCLE = 200


def agent_text(name, parent, index):
    lines = [f"name: {name}"]
    if parent is not None:
        lines.append(f"from: {parent}")
    if index % 3 == 0:
        lines += ["ai:", "  model: openrouter/some-model", "  thinking_level: low"]
    lines += [
        "skills: [skill-1, skill-2, missing-skill]",
        f"subagents: [{name}, ghost]",
        "mcp:",
        "  mode: tools",
        "  servers:",
        "    github: {include: ['*'], defer: [read, write]}",
        f"    web-{index % 5}: {{include: [fetch, search], eager: [fetch, other]}}",
    ]
    return "\n".join(lines) + "\n"


def make_snapshot(agents, with_from=True):
    """Names run in groups: chains first, then short and long cycles."""
    groups, left = [], agents
    pattern = [("chain", CHAIN), ("cycle", SHORT_CYCLE), ("cycle", LONG_CYCLE)]
    k = 0
    while left > 0:
        kind, size = pattern[k % len(pattern)]
        size = min(size, left)
        groups.append((kind, size))
        left -= size
        k += 1
    files, index = [], 0
    for g, (kind, size) in enumerate(groups):
        names = [f"g{g:03d}-a{i:03d}" for i in range(size)]
        for i, name in enumerate(names):
            if not with_from:
                parent = None
            elif kind == "chain":
                parent = names[i + 1] if i + 1 < size else None
            else:
                parent = names[(i + 1) % size]
            files.append({"path": f"agents/{name}.yaml", "content": agent_text(name, parent, index)})
            index += 1
    for s in range(1, 4):
        files.append({"path": f"skills/s{s}/SKILL.md", "content": f"---\nname: skill-{min(s, 2)}\n---\nbody\n"})
    vrin = {"mcp": {"servers": [{"id": "github", "tools": {"include": ["*"], "exclude": ["write"]}},
                                *({"id": f"web-{w}", "tools": {"include": ["fetch"]}} for w in range(3))]}}
    files.append({"path": "package.json", "content": json.dumps({"name": "bench", "vrin": vrin})})
    return json.dumps({"files": files, "directories": ["agents", "skills"]})


def inherited_selection_snapshot(children, servers):
    """One base agent with a selection of servers x 5 tools, all allowed by the
    package policy, and children that inherit it through from."""
    selection = {f"s{i}": {"include": [f"t{j}" for j in range(5)]} for i in range(servers)}
    vrin = {"mcp": {"servers": [{"id": f"s{i}", "tools": {"include": ["*"]}} for i in range(servers)]}}
    files = [{"path": "package.json", "content": json.dumps({"name": "bench", "vrin": vrin})},
             {"path": "agents/base.yaml", "content": json.dumps(
                 {"name": "base", "ai": {"model": "openrouter/m"}, "mcp": {"mode": "tools", "servers": selection}})}]
    files += [{"path": f"agents/c{i}.yaml", "content": f"name: c{i}\nfrom: base\n"} for i in range(children)]
    return json.dumps({"files": files, "directories": ["agents"]})


def deep_skills_snapshot(depth):
    """A skills pattern that matches every directory of one path depth deep."""
    vrin = {"skills": ["d/**"]}
    files = [{"path": "package.json", "content": json.dumps({"name": "bench", "vrin": vrin})},
             {"path": "/".join(["d"] * depth) + "/notes.txt", "content": ""},
             {"path": "agents/a.yaml", "content": "name: a\nai: {model: openrouter/m}\nskills: [x]\n"}]
    return json.dumps({"files": files, "directories": ["agents"]})


def on_small_stack(fn):
    result = {}
    threading.stack_size(256 * 1024)
    try:
        thread = threading.Thread(target=lambda: result.setdefault("value", fn()))
        thread.start()
        thread.join()
    finally:
        threading.stack_size(0)
    return result["value"]


def timed(snapshot, rounds):
    times, out = [], None
    for _ in range(rounds):
        start = time.perf_counter()
        out = on_small_stack(lambda: _native.check_recipe_files_json(snapshot))
        times.append(time.perf_counter() - start)
    return min(times), statistics.median(times), json.loads(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--agents", type=int, default=2000)
    parser.add_argument("--rounds", type=int, default=20)
    args = parser.parse_args()

    full = make_snapshot(args.agents)
    flat = make_snapshot(args.agents, with_from=False)
    best, median, report = timed(full, args.rounds)
    flat_best, flat_median, flat_report = timed(flat, args.rounds)
    assert report["resources"]["agents"] == flat_report["resources"]["agents"] == args.agents

    counts = {}
    for d in report["diagnostics"]:
        counts[d["code"]] = counts.get(d["code"], 0) + 1
    print(f"agents: {report['resources']['agents']}, snapshot {len(full) / 1e6:.1f} MB, "
          f"{len(report['diagnostics'])} findings")
    for code in ("agent.from_depth", "agent.from_cycle", "agent.model.name_missing", "agent.skill_ambiguous",
                 "agent.mcp_tool_undeclared", "agent.mcp_activation_tool_unauthorized"):
        print(f"  {code}: {counts.get(code, 0)}")
    print(f"with from chains and cycles: best {best * 1e3:.1f} ms, median {median * 1e3:.1f} ms")
    print(f"same agents without from:    best {flat_best * 1e3:.1f} ms, median {flat_median * 1e3:.1f} ms")
    print(f"difference (within noise when small): {(best - flat_best) * 1e3:+.1f} ms")

    inherited = inherited_selection_snapshot(args.agents, args.agents)
    best, median, report = timed(inherited, max(1, args.rounds // 4))
    print(f"{args.agents} children of one selection of {args.agents} servers ({len(inherited) / 1e6:.1f} MB, "
          f"{len(report['diagnostics'])} findings): best {best * 1e3:.1f} ms, median {median * 1e3:.1f} ms")
    deep = deep_skills_snapshot(args.agents)
    best, median, report = timed(deep, max(1, args.rounds // 4))
    assert report["resources"]["skills"] == args.agents + 1
    print(f"skills pattern over a tree {args.agents} deep ({report['resources']['skills']} entries): "
          f"best {best * 1e3:.1f} ms, median {median * 1e3:.1f} ms")


if __name__ == "__main__":
    main()
