"""A valid judge definition and its variants, shared by the judge tests."""

from __future__ import annotations

import copy
import json

BASE = {"name": "grader", "llm": {"model": "m"}, "instructions": "grade it"}
REMOVE = object()


def judge_yaml(**changes) -> str:
    """BASE with top-level and llm_* changes, as YAML (JSON is a YAML flow
    mapping). REMOVE takes the key away; None gives a null."""
    doc = copy.deepcopy(BASE)
    for key, value in changes.items():
        target, name = (doc["llm"], key[4:]) if key.startswith("llm_") else (doc, key)
        if value is REMOVE:
            target.pop(name, None)
        else:
            target[name] = value
    return json.dumps(doc)
