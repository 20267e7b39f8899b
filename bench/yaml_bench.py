"""YAML reading: our reader against PyYAML's C loader (and rapidyaml).

Builds a YAML document of about 10 MB (a list of agent-like records: short
texts, numbers, booleans, flow lists, literal blocks of prose, some quoted
and non-ASCII text) that stays inside the reader's limits, times reading it
into a JsonValue with bench/yaml_bench.cpp (built in Release form through
CMake), and times yaml.load(text, Loader=CSafeLoader) on
the same text. When the rapidyaml module (ryml) can be imported, its parse
into its own tree is timed too; a peer that is not installed is left out.

Usage: python bench/yaml_bench.py [--records N] [--rounds R]
"""

import argparse
import random

from bench_common import best_and_median, peer, run_cpp_driver

yaml = peer("yaml", "PyYAML")
ryml = peer("ryml", "rapidyaml")


WORDS = (
    "agent skill prompt judge recipe channel runtime model provider tool "
    "server policy session reply extension manifest template variable "
    "the a of to and in is it for on with as be at by this that from"
).split()
EXTRA = ["caf\u00e9", "\u65e5\u672c\u8a9e", "emoji \U0001F600", "a: colon", "# not a comment", "quote's"]


def sentence(rng, lo, hi):
    words = [rng.choice(WORDS) for _ in range(rng.randint(lo, hi))]
    if rng.random() < 0.2:
        words.insert(rng.randrange(len(words)), rng.choice(EXTRA))
    return " ".join(words)


def make_document(records, seed=11):
    rng = random.Random(seed)
    out = ["# generated benchmark document\n", "agents:\n"]
    for k in range(records):
        quoted = sentence(rng, 3, 8).replace("\\", "\\\\").replace('"', '\\"')
        prose = "\n".join("      " + sentence(rng, 6, 16) for _ in range(rng.randint(6, 12)))
        out.append(
            f"  - name: agent-{k}\n"
            f"    description: {sentence(rng, 5, 12).replace(': ', ' ').replace(' #', ' ').replace('quote', 'q')}\n"
            f"    model: provider-{k % 7}/model-{k % 13}\n"
            f"    temperature: {rng.random():.3f}\n"
            f"    max_tokens: {rng.randint(1, 131072)}\n"
            f"    enabled: {'true' if k % 3 else 'false'}\n"
            f"    tags: [alpha, beta-{k % 5}, gamma]\n"
            f'    title: "{quoted}"\n'
            f"    instructions: |\n{prose}\n"
        )
    return "".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--records", type=int, default=11000)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()

    text = make_document(args.records)
    data = text.encode()
    mb = len(data) / 1e6
    print(f"document: {args.records} records, {mb:.1f} MB")

    ours = run_cpp_driver("yaml_bench", data, "document.yaml", args.rounds)

    peers = {}
    if yaml is not None:
        loader = yaml.CSafeLoader
        peers["PyYAML CSafeLoader"] = best_and_median(lambda: yaml.load(text, Loader=loader), min(3, args.rounds))
    if ryml is not None:
        peers["rapidyaml parse_in_arena"] = best_and_median(lambda: ryml.parse_in_arena(data), args.rounds)

    print(f"{'':28}{'best ms':>10}{'median ms':>11}{'MB/s':>9}")
    rows = [("ours events", ours["events"]), ("ours nodes", ours["nodes"]), ("ours JsonValue", ours["value"])]
    rows += list(peers.items())
    for name, (best, median) in rows:
        print(f"{name:28}{best * 1e3:10.2f}{median * 1e3:11.2f}{mb / best:9.0f}")
    value = ours["value"][0]
    for name, (best, _) in peers.items():
        print(f"JsonValue vs {name}: {best / value:.2f}x (above 1: ours faster)")


if __name__ == "__main__":
    main()
