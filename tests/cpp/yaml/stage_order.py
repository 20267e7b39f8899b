"""The YAML reader reads in one direction: no unit of src/yaml needs a symbol
that a later stage defines.

Usage: stage_order.py <nm> <object>...  (objects may also come as one
;-separated argument, as CMake's $<TARGET_OBJECTS:...> gives them)

Every object of the library must belong to a stage of STAGES. For each
object, the symbols it needs (nm: undefined) are looked up among the symbols
the library's objects define strongly; one whose home is a later stage is a
backward reference and fails the check. Inline functions and templates are
defined weakly in every object that uses them and belong to no stage.
"""

import pathlib
import subprocess
import sys

# The stages in reading order; the sources of one stage may use each other.
STAGES = [
    ("input", ["input.cpp", "arena.cpp"]),
    ("scanner", ["scanner.cpp", "scan_scalars.cpp", "scan_properties.cpp"]),
    ("events", ["events.cpp"]),
    ("parser", ["parser.cpp"]),
    ("scalars", ["scalars.cpp"]),
    ("composer", ["composer.cpp", "value_composer.cpp"]),
    ("typed", ["typed.cpp"]),
    ("to_value", ["to_value.cpp"]),
    ("error_text", ["error_text.cpp"]),
    ("reader", ["reader.cpp"]),
    ("writer", ["writer.cpp"]),
]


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


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    nm = argv[1]
    objects = [o for arg in argv[2:] for o in arg.split(";") if o]
    stage_of = {src: (rank, stage) for rank, (stage, sources) in enumerate(STAGES) for src in sources}

    problems = []
    units = {}
    for obj in objects:
        src = source_of(obj)
        if src not in stage_of:
            problems.append(f"{src}: not in the stage table of {pathlib.Path(__file__).name}")
            continue
        units[src] = symbols(nm, obj)
    for stage, sources in STAGES:
        for src in sources:
            if src not in units and not any(p.startswith(src + ":") for p in problems):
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

    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 1
    print(f"{len(units)} units in {len(STAGES)} stages, no backward reference")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
