"""The strict judge parse of 10 000 judge sources (each with two gate
literals, model settings and a local endpoint), against PyYAML's C loader
reading the same texts (which only reads them: no checks, no
normalization, no regular expressions compiled).

Usage: PYTHONPATH=<build>/python python bench/judges_bench.py [--sources N] [--rounds R]
"""

from __future__ import annotations

import argparse
import json

from bench_common import best_and_median, peer, result
from orvane_recipe_check import _native
from recipe_samples import JUDGE_TEMPLATE

yaml = peer("yaml", "PyYAML")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sources", type=int, default=10_000)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    texts = [JUDGE_TEMPLATE.format(i=k) for k in range(args.sources)]
    sources = json.dumps([{"path": f"judges/j{k:05d}.yaml", "content": t} for k, t in enumerate(texts)])
    parsed = json.loads(_native.parse_judge_definitions_json(sources))
    assert len(parsed) == args.sources
    best, median = best_and_median(lambda: _native.parse_judge_definitions_json(sources), args.rounds)
    print(f"{args.sources} judge sources, {len(sources) / 1e6:.1f} MB")
    print(f"  parse_judge_definitions_json: best {best * 1e3:.1f} ms, median {median * 1e3:.1f} ms")
    against = ()
    if yaml is not None:
        loaded, median = best_and_median(lambda: [yaml.load(t, Loader=yaml.CSafeLoader) for t in texts], args.rounds)
        print(f"  PyYAML CSafeLoader, load only: best {loaded * 1e3:.1f} ms, median {median * 1e3:.1f} ms")
        against = ("PyYAML CSafeLoader (load only)", loaded)
    result(f"judge parse: {args.sources} sources", best, *against)


if __name__ == "__main__":
    main()
