"""The YAML reader reads in one direction: no unit of src/yaml needs what a
later stage defines, neither a symbol nor a header.

Usage: stage_order.py <nm> <src/yaml folder> <object>...  (objects may also
come as one ;-separated argument, as CMake's $<TARGET_OBJECTS:...> gives
them)

Every source and header of the folder, and every object of the library,
must belong to a stage of STAGES. Two looks find a backward reference:

- Headers. Each `#include "yaml/..."` of a file names a header whose stage
  must not come after the file's own. Inline functions and templates (most
  of the fast code) show up here and nowhere else. A header of another
  layer listed in FIRST_STAGE_OF may be included from that stage on.
- Symbols. For each object, the symbols it needs (nm: undefined) are looked
  up among the symbols the library's objects define strongly; one whose home
  is a later stage fails. Inline functions and templates are defined weakly
  in every object that uses them and belong to no stage.
"""

import pathlib
import re
import subprocess
import sys

# The stages in reading order, each with its headers and sources; the files
# of one stage may use each other.
STAGES = [
    ("input", ["basics.h", "options.h", "messages.h", "arena.h", "arena.cpp", "input.h", "input.cpp"]),
    ("scanner", ["scan_chars.h", "tags.h", "scanner.h", "scanner.cpp", "scan_scalars.cpp", "scan_properties.cpp"]),
    ("events", ["events.h", "events.cpp"]),
    ("parser", ["budget.h", "parser.h", "parser.cpp"]),
    ("nodes", ["node.h"]),
    ("scalars", ["scalars.h", "scalars.cpp"]),
    ("collections", ["collections.h", "collections.cpp"]),
    ("composer", ["composer.h", "composer.cpp", "value_composer.cpp"]),
    ("typed", ["typed.h", "typed.cpp"]),
    ("to_value", ["to_value.h", "to_value.cpp"]),
    ("error_text", ["error_text.h", "error_text.cpp"]),
    ("reader", ["reader.h", "reader.cpp"]),
    ("writer", ["writer.h", "writer.cpp"]),
]

# Headers of other layers that only the later stages need: the JSON value
# comes in with the nodes that carry it.
FIRST_STAGE_OF = {"json/": "nodes"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def source_of(obj):
    """foo.cpp for .../foo.cpp.o (CMake) or .../foo.o."""
    name = pathlib.Path(obj).name
    for suffix in (".o", ".obj"):
        if name.endswith(suffix):
            name = name[: -len(suffix)]
    return name if name.endswith(".cpp") else name + ".cpp"


def symbols(nm, obj):
    """(defined strongly, needed) mangled names of the object."""
    out = subprocess.run([nm, "-P", obj], check=True, capture_output=True, text=True).stdout
    defined, needed = set(), set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 2:
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            needed.add(name)
        elif kind.isupper() and kind not in ("W", "V"):
            defined.add(name)
    return defined, needed


def demangle(name):
    try:
        return subprocess.run(["c++filt", name], check=True, capture_output=True, text=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return name


def include_problems(folder, stage_of):
    """Backward includes among the files of the folder, and files the stage
    table does not place."""
    problems = []
    files = sorted(p.name for p in folder.iterdir() if p.suffix in (".h", ".cpp", ".inc"))
    for name in files:
        if name not in stage_of:
            problems.append(f"{name}: not in the stage table of {pathlib.Path(__file__).name}")
    for name in sorted(stage_of):
        if name not in files:
            problems.append(f"{name}: in the stage table, but {folder} has no such file")
    rank_of = {stage: rank for rank, (stage, _) in enumerate(STAGES)}
    for name in files:
        if name not in stage_of:
            continue
        rank, stage = stage_of[name]
        for included in INCLUDE.findall((folder / name).read_text(encoding="utf-8")):
            if included.startswith("yaml/"):
                header = included[len("yaml/"):]
                if header not in stage_of:
                    problems.append(f"{name} ({stage}) includes {included}, which is in no stage")
                    continue
                other_rank, other_stage = stage_of[header]
                if other_rank > rank:
                    problems.append(f"{name} ({stage}) includes {included} ({other_stage}), a later stage")
                continue
            for prefix, first in FIRST_STAGE_OF.items():
                if included.startswith(prefix) and rank < rank_of[first]:
                    problems.append(f"{name} ({stage}) includes {included}, which no stage before {first} needs")
    return problems, len(files)


def symbol_problems(nm, objects, stage_of):
    problems = []
    units = {}
    for obj in objects:
        src = source_of(obj)
        if src not in stage_of:
            problems.append(f"{src}: not in the stage table of {pathlib.Path(__file__).name}")
            continue
        units[src] = symbols(nm, obj)
    for stage, files in STAGES:
        for src in files:
            if src.endswith(".cpp") and src not in units and not any(p.startswith(src + ":") for p in problems):
                problems.append(f"{src}: in the stage table, but the library has no such object")

    home = {}
    for src, (defined, _) in units.items():
        for name in defined:
            home[name] = src
    for src, (_, needed) in sorted(units.items()):
        rank, stage = stage_of[src]
        for name in sorted(needed):
            other = home.get(name)
            if other is None:
                continue
            other_rank, other_stage = stage_of[other]
            if other_rank > rank:
                problems.append(
                    f"{src} ({stage}) needs {demangle(name)}, defined in {other} ({other_stage}), a later stage"
                )
    return problems, len(units)


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    nm, folder = argv[1], pathlib.Path(argv[2])
    objects = [o for arg in argv[3:] for o in arg.split(";") if o]
    stage_of = {name: (rank, stage) for rank, (stage, files) in enumerate(STAGES) for name in files}

    from_includes, files = include_problems(folder, stage_of)
    from_symbols, units = symbol_problems(nm, objects, stage_of)
    problems = list(dict.fromkeys(from_includes + from_symbols))  # a file can be missing from both looks
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 1
    print(f"{files} files and {units} units in {len(STAGES)} stages, no backward reference")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
