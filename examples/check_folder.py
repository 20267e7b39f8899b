"""Check a Recipe folder: read it into a snapshot and print the check report.

    python3 examples/check_folder.py path/to/recipe

Every file goes into the snapshot with its text; a file that is not UTF-8
goes in with content null. Every directory is listed too. Paths are relative
to the folder and use '/'. The exit status is 0 for a valid Recipe and 1
otherwise.
"""

from __future__ import annotations

import json
import os
import sys
from pathlib import Path

from orvane_recipe_check import check_recipe_files_json


def read_snapshot(root: Path) -> dict[str, object]:
    files = []
    directories = []
    for folder, subfolders, names in os.walk(root):
        subfolders.sort()
        here = Path(folder)
        for name in subfolders:
            directories.append((here / name).relative_to(root).as_posix())
        for name in sorted(names):
            path = here / name
            if not path.is_file():
                continue
            try:
                content = path.read_bytes().decode("utf-8")
            except (OSError, UnicodeDecodeError):
                content = None
            files.append({"path": path.relative_to(root).as_posix(), "content": content})
    return {"files": files, "directories": directories}


def main(argv: list[str]) -> int:
    if len(argv) != 2:
        print(f"usage: {argv[0]} RECIPE_FOLDER", file=sys.stderr)
        return 2
    root = Path(argv[1])
    if not root.is_dir():
        print(f"{root} is not a folder", file=sys.stderr)
        return 2
    report = json.loads(check_recipe_files_json(json.dumps(read_snapshot(root))))
    print(json.dumps(report, indent=2))
    return 0 if report["valid"] else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
