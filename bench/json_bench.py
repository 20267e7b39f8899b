"""Snapshot JSON: our reader and writer against Python's json and orjson.

Builds a snapshot of about 20 MB (1000 files with multi-kilobyte contents:
prose, code, quotes, tabs and some non-ASCII text), times reading it into
records and writing it back with bench/json_bench.cpp (built in Release
form through CMake), and the same round trip with
json.loads + json.dumps and orjson.loads + orjson.dumps on the same text
(when orjson is installed).

Usage: python bench/json_bench.py [--files N] [--rounds R]
"""

import argparse
import json
import random

from bench_common import best_and_median, peer, run_cpp_driver

orjson = peer("orjson", "orjson")


WORDS = (
    "agent skill prompt judge recipe channel runtime model provider tool "
    "server policy session reply extension manifest template variable "
    "the a of to and in is it for on with as be at by this that from"
).split()
EXTRA = ['"quoted"', "back\\slash", "tab\there", "caf\u00e9", "\u65e5\u672c\u8a9e", "emoji \U0001F600", "{x: [1, 2]}"]


def make_content(rng, size):
    lines, total = [], 0
    while total < size:
        words = [rng.choice(WORDS) for _ in range(rng.randint(4, 14))]
        if rng.random() < 0.2:
            words.insert(rng.randrange(len(words)), rng.choice(EXTRA))
        line = ("    " * rng.randint(0, 2)) + " ".join(words)
        lines.append(line)
        total += len(line) + 1
    return "\n".join(lines) + "\n"


def make_snapshot(files, seed=7):
    rng = random.Random(seed)
    entries = []
    for k in range(files):
        path = f"agents/group-{k % 17}/agent-{k}.yaml"
        content = make_content(rng, rng.randint(12_000, 28_000)) if k % 50 else None
        entries.append({"path": path, "content": content})
    dirs = sorted({e["path"].rsplit("/", 1)[0] for e in entries} | {"agents"})
    return json.dumps({"files": entries, "directories": dirs}, ensure_ascii=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int, default=1000)
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()

    text = make_snapshot(args.files)
    data = text.encode()
    print(f"snapshot: {args.files} files, {len(data) / 1e6:.1f} MB")

    ours = run_cpp_driver("json_bench", data, "snapshot.json", args.rounds)

    peers = {"json": best_and_median(lambda: json.dumps(json.loads(text)), args.rounds)}
    peers_read = {"json": best_and_median(lambda: json.loads(text), args.rounds)}
    if orjson is not None:
        assert orjson.loads(data) == json.loads(text)
        peers["orjson"] = best_and_median(lambda: orjson.dumps(orjson.loads(data)), args.rounds)
        peers_read["orjson"] = best_and_median(lambda: orjson.loads(data), args.rounds)

    mb = len(data) / 1e6
    print(f"{'':24}{'best ms':>10}{'median ms':>11}{'MB/s':>9}")
    rows = [("ours read", ours["read"]), ("ours write", ours["write"]), ("ours read+write", ours["read+write"])]
    rows += [(f"{k} loads", v) for k, v in peers_read.items()]
    rows += [(f"{k} loads+dumps", v) for k, v in peers.items()]
    for name, (best, median) in rows:
        print(f"{name:24}{best * 1e3:10.2f}{median * 1e3:11.2f}{mb / best:9.0f}")
    ours_best = ours["read+write"][0]
    for name, (best, _) in peers.items():
        print(f"read+write vs {name} loads+dumps: {best / ours_best:.2f}x (above 1: ours faster)")


if __name__ == "__main__":
    main()
