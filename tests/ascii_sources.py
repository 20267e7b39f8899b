"""Fails when a source file of the project holds a byte outside ASCII.

  python tests/ascii_sources.py [ROOT]

Source files are the code and build files under src/, tests/, bench/,
fuzz/, tools/, cmake/, scripts/, python/, examples/ and .ci/, and
CMakeLists.txt and pyproject.toml at the top; the data beside them (the
conformance suites, the fuzz corpora and regressions, the sample recipe)
and the Markdown documents are not. A text that needs a character outside
ASCII writes it as an escape ("\\xE2\\x80\\xA6" in C++, "\\u2026" in Python).
Each offending line is printed as path:line:column with the bytes found.
"""

from __future__ import annotations

import pathlib
import sys

FOLDERS = ("src", "tests", "bench", "fuzz", "tools", "cmake", "scripts", "python", "examples", ".ci")
TOP_FILES = ("CMakeLists.txt", "pyproject.toml")
SUFFIXES = {".cpp", ".h", ".inc", ".py", ".pyi", ".cmake", ".sh", ".toml", ".txt", ".typed"}
# Folders whose files carry no suffix are scripts as a whole.
SCRIPT_FOLDERS = {"scripts", ".ci"}
DATA = {("tests", "data"), ("fuzz", "corpus"), ("fuzz", "regressions"), ("examples", "sample-recipe")}
SKIPPED_NAMES = {"__pycache__", ".pytest_cache", ".mypy_cache", ".hypothesis"}


def is_source(rel: pathlib.PurePath) -> bool:
    if any(part in SKIPPED_NAMES for part in rel.parts):
        return False
    if len(rel.parts) >= 2 and tuple(rel.parts[:2]) in DATA:
        return False
    return rel.suffix in SUFFIXES or (rel.suffix == "" and rel.parts[0] in SCRIPT_FOLDERS)


def sources(root: pathlib.Path):
    for name in TOP_FILES:
        if (root / name).is_file():
            yield root / name
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.is_file() and is_source(path.relative_to(root)):
                yield path


def offences(path: pathlib.Path):
    for number, line in enumerate(path.read_bytes().split(b"\n"), 1):
        bad = [i for i, b in enumerate(line) if b > 0x7F]
        if bad:
            shown = " ".join(f"{line[i]:02x}" for i in bad[:8])
            yield number, bad[0] + 1, shown


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    checked = 0
    found = []
    for path in sources(root):
        checked += 1
        for number, column, shown in offences(path):
            found.append(f"{path.relative_to(root)}:{number}:{column}: bytes outside ASCII: {shown}")
    if checked == 0:
        print(f"ascii_sources: no source files under {root}", file=sys.stderr)
        return 1
    if found:
        print("\n".join(found), file=sys.stderr)
        print(f"ascii_sources: {len(found)} line(s) outside ASCII in {checked} source files", file=sys.stderr)
        return 1
    print(f"ascii_sources: {checked} source files, all ASCII")
    return 0


if __name__ == "__main__":
    sys.exit(main())
