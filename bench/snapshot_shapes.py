"""Recipe checks of snapshots of one shape at growing sizes, for
speed_compare.py to run under several builds side by side. Each shape holds
about n entries (files and directories together):

  flat      n files f<i>.txt at the root, each with null content
  shuffled  the files of flat, listed in a random order
  wide      n files spread over 1 000 directories d<j>/f<i>.txt
  deep      one file n directories deep (a/a/.../a/f)
  chains    n/100 files, each 100 directories deep in a chain of its own
  declared  n declared directories d<i> at the root, no file but package.json
  skills    n/2 skill directories skills/s<i> with a SKILL.md each, the
            skills entry "skills" and an agent that references one
  mixed     a quarter of root files, a quarter spread over 1 000 directories,
            an eighth of prompts, skills and declared directories each, a
            chain 1 000 deep and 100 agents, with glob patterns for agents,
            skills and prompts

Run alone, it prints the figures of the module on the path:

  PYTHONPATH=<build>/python python bench/snapshot_shapes.py [--sizes 10000,100000] [--rounds R]

As a worker (--worker SHAPE N) it prints one JSON line: the best CPU time of
the rounds in seconds, or the reason it has none (the module ran out of the
memory it was given).
"""

from __future__ import annotations

import argparse
import json
import random
import sys
import time

from bench_common import best_and_median

PACKAGE = {"name": "shapes", "version": "1.0.0", "vrin": {}}
AGENT = "name: {name}\nmodel:\n  name: openai/gpt-4o\nskills: [{skill}]\n"


def snapshot(files, directories=(), vrin=None):
    package = dict(PACKAGE, vrin=vrin or {})
    entries = [{"path": "package.json", "content": json.dumps(package)}]
    entries += [{"path": p, "content": c} for p, c in files]
    return json.dumps({"files": entries, "directories": list(directories)})


def flat(n):
    return snapshot((f"f{i}.txt", None) for i in range(n))


def shuffled(n):
    files = [(f"f{i}.txt", None) for i in range(n)]
    random.Random(n).shuffle(files)
    return snapshot(files)


def wide(n):
    return snapshot((f"d{i % 1000}/f{i}.txt", None) for i in range(n))


def deep(n):
    return snapshot([("a/" * n + "f", None)])


def chains(n):
    return snapshot((f"c{j}/" + "s/" * 99 + "f.txt", None) for j in range(max(1, n // 100)))


def declared(n):
    return snapshot([], [f"d{i}" for i in range(n)])


def skill_files(count, prefix="skills"):
    for i in range(count):
        yield f"{prefix}/s{i}/SKILL.md", f"---\nname: s{i}\ndescription: Skill {i}\n---\nBody\n"


def skills(n):
    files = [("agents/main.yaml", AGENT.format(name="main", skill="s0"))]
    files += skill_files(max(1, n // 2))
    return snapshot(files, vrin={"agents": ["agents"], "skills": ["skills"]})


def mixed(n):
    q, e = n // 4, max(1, n // 8)
    files = [(f"f{i}.txt", None) for i in range(q)]
    files += [(f"src/m{i % 1000}/x{i}.js", "export {}\n") for i in range(q)]
    files += [(f"prompts/p{i % 100}/q{i}.md", "Prompt\n") for i in range(e)]
    files += skill_files(e // 2)
    files += [(f"agents/a{k}.yaml", AGENT.format(name=f"a{k}", skill=f"s{k}")) for k in range(100)]
    files.append(("chain/" + "c/" * 1000 + "f.txt", None))
    vrin = {"agents": ["agents/*.yaml"], "skills": ["skills/*"], "prompts": ["prompts/**/*.md"]}
    return snapshot(files, [f"assets/a{i % 1000}/b{i}" for i in range(e)], vrin)


SHAPES = {
    "flat": flat,
    "shuffled": shuffled,
    "wide": wide,
    "deep": deep,
    "chains": chains,
    "declared": declared,
    "skills": skills,
    "mixed": mixed,
}


def measure(shape, n, rounds):
    from orvane_recipe_check import _native

    text = SHAPES[shape](n)
    try:
        # CPU time: on a shared machine the wall clock also counts the time
        # other processes held the CPU.
        best, _ = best_and_median(lambda: _native.check_recipe_files_json(text), rounds, time.process_time)
        return {"seconds": best}
    except MemoryError:
        return {"capped": "out of memory"}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--worker", nargs=2, metavar=("SHAPE", "N"))
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    if args.worker:
        print(json.dumps(measure(args.worker[0], int(args.worker[1]), args.rounds)))
        return
    print(f"{'shape':<10}{'entries':>10}{'seconds':>10}")
    for shape in SHAPES:
        for n in map(int, args.sizes.split(",")):
            figure = measure(shape, n, args.rounds)
            print(f"{shape:<10}{n:>10}" + (f"{figure['seconds']:>10.4f}" if "seconds" in figure else "  capped"))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
