"""Lower-casing: the text layer's full lower-case mapping against ICU's
utf8ToLower (root locale), which gives the same forms, on three texts of
about 8 MB: ASCII prose in mixed case, ASCII already in lower case, and
mixed scripts (accented Latin, Greek with final sigmas, Cyrillic, Japanese,
emoji between ASCII words), each mapped whole and word by word. Both run
in bench/text_bench.cpp, built in Release form through CMake.

Usage: python bench/text_bench.py [--mb N] [--rounds R]
"""

import argparse
import random

from bench_common import result, run_cpp_driver

ASCII_WORDS = ("The Agent reads a Prompt and calls a Tool; JSON YAML URL HTTP "
               "server Policy session reply Extension manifest template Variable").split()
MIXED_WORDS = ASCII_WORDS + [
    "\u00c9T\u00c9", "caf\u00e9", "Stra\u00dfe", "\u0130stanbul", "\u00c5NGSTR\u00d6M",
    "\u039f\u0394\u03a5\u03a3\u03a3\u0395\u03a5\u03a3", "\u03bb\u03cc\u03b3\u03bf\u03c2",
    "\u041f\u0440\u0438\u0432\u0435\u0442", "\u041c\u0418\u0420", "\u65e5\u672c\u8a9e",
    "\u3072\u3089\u304c\u306a", "\U0001F600", "\u212a",
]


def make_text(words, mb, seed=5):
    rng = random.Random(seed)
    out, size = [], 0
    while size < mb * 1_000_000:
        w = rng.choice(words)
        out.append(w)
        size += len(w.encode()) + 1
    return " ".join(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mb", type=float, default=8)
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()

    texts = {
        "ASCII, mixed case": make_text(ASCII_WORDS, args.mb),
        "ASCII, lower case": make_text(ASCII_WORDS, args.mb).lower(),
        "mixed scripts": make_text(MIXED_WORDS, args.mb),
    }
    print(f"{'':36}{'ours ms':>10}{'ICU ms':>10}{'ours MB/s':>11}{'ratio':>8}")
    for name, text in texts.items():
        data = text.encode()
        figures = run_cpp_driver("text_bench", data, "text.txt", args.rounds)
        for how, suffix in (("whole", ""), ("word by word", "_words")):
            ours, icu = figures["ours" + suffix][0], figures["icu" + suffix][0]
            label = f"{name}, {how}"
            print(f"{label:36}{ours * 1e3:10.2f}{icu * 1e3:10.2f}{len(data) / 1e6 / ours:11.0f}{icu / ours:8.2f}")
            result(f"lower-case mapping, {label} (~{args.mb:g} MB)", ours, "ICU utf8ToLower", icu)
    print("ratio: ICU's time over ours (above 1: ours faster)")


if __name__ == "__main__":
    main()
