"""Small helpers shared by the pytest suites."""

from __future__ import annotations

import json
from collections.abc import Iterable, Mapping


def snapshot_json(
    files: Mapping[str, str | None] | Iterable[tuple[str, str | None]] = (),
    directories: Iterable[str] = (),
) -> str:
    """The snapshot JSON of a tree: each file's path with its text (None when
    the file was not read) and the directory paths."""
    items = files.items() if isinstance(files, Mapping) else files
    return json.dumps(
        {
            "files": [{"path": path, "content": content} for path, content in items],
            "directories": list(directories),
        }
    )


def sources_json(sources: Mapping[str, str]) -> str:
    """The judge sources JSON: a list of path and content objects."""
    return json.dumps([{"path": path, "content": content} for path, content in sources.items()])
