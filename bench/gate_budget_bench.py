"""The compile work of gate patterns in one Recipe check, where it is at its
most: mixes of patterns that compile at the size limit, that RE2 refuses
only once it has built a program up to the limit, that are certain to pass
it, and plain ones. Each figure is the CPU time of one check (best of the
rounds) against the goal of 2 s a call, and what the plain pattern at the
end of the mix came to.

  full valid         five distinct patterns that each compile at the limit
  refused, valid     ten refused at the limit, then \\pL+ and a plain one
  valid, refused     one at the limit, then ten refused at the limit
  alternatives       3 000 alternations that RE2 builds up to what it may
  certain            300 patterns certain to pass the limit
  plain              20 000 distinct plain patterns (about 0.5 MB)
  families           3 000 patterns of each kind real judges hold, each made
                     distinct by a keyword
  folded             6 000 patterns of 100 case-folded classes [A-\u052f] (4 MB)
  folded, distinct   2 000 such patterns whose classes differ (1.3 MB)
  merged             40 alternations that only a compile can size

Usage: PYTHONPATH=<build>/python python bench/gate_budget_bench.py [--rounds R]
"""

from __future__ import annotations

import argparse
import json
import time

from bench_common import best_and_median, result
from hostile_inputs import gate_arguments
from orvane_recipe_check import _native

GOAL = 2.0

MIXES = {
    "full valid": [f"\\pL{{840}}{i}" for i in range(5)],
    "refused, valid": [f"\\pL{{1000}}{i}" for i in range(10)] + ["\\pL+", "^plain$"],
    "valid, refused": ["\\pL{840}"] + [f"\\pL{{1000}}{i}" for i in range(10)] + ["^plain$"],
    "alternatives": [f"(?:\\pL|x){{1000}}{i}" for i in range(3000)] + ["^plain$"],
    "certain": ["\\pL" * 1200 + str(i) for i in range(300)] + ["^plain$"],
    "plain": [f"^(error|warning) number {i}: .*$" for i in range(20000)] + ["^plain$"],
    "families": [
        pattern
        for i in range(600)
        for pattern in (
            f"^title{i}: [\\p{{L}}\\p{{N}} ._-]{{1,255}}$",
            f"refund{i}-[\\p{{L}}\\p{{N}}]{{1,30}}",
            f"(?i)\\brefund{i}\\s+\\p{{L}}+",
            f"(?i)\\b(refund{i}|shipping)\\w*\\b",
            f"(?i)\\brefund{i}\\b.{{0,40}}\\b(today|now|asap)\\b",
        )
    ]
    + ["^plain$"],
    "folded": ["(?i)" + "[A-\u052f]" * 100 + str(i) for i in range(6000)] + ["^plain$"],
    "folded, distinct": [
        "(?i)" + "".join(f"[{chr(0x100 + (i * 100 + j) % 0x400)}-\u052f]" for j in range(100)) for i in range(2000)
    ]
    + ["^plain$"],
    "merged": [f"(?:\\pL|\\pN|\\p{{Greek}}|\\p{{Latin}}){{700}}{i}" for i in range(40)] + ["^plain$"],
}


def snapshot(patterns):
    """A Recipe with one judge whose gate matches text against each pattern."""
    (text,) = gate_arguments("check_recipe_files_json", ["/" + p + "/" for p in patterns])
    return text


def last_pattern_outcome(report):
    for diagnostic in json.loads(report)["diagnostics"]:
        if diagnostic["code"] == "judge.on.regex_invalid" and "'/^plain$/'" in diagnostic["message"]:
            return "refused"
    return "compiled"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    for name, patterns in MIXES.items():
        text = snapshot(patterns)
        reports = []
        best, _ = best_and_median(
            lambda: reports.append(_native.check_recipe_files_json(text)), args.rounds, time.process_time
        )
        outcome = last_pattern_outcome(reports[-1])
        print(f"{name:16} {len(text) / 1e6:6.2f} MB  {best:7.3f} s CPU  ({best / GOAL:4.0%} of {GOAL:.0f} s)  plain pattern {outcome}")
        result(f"gate budget: {name}", best, note=f"plain pattern at the end {outcome}")


if __name__ == "__main__":
    main()
