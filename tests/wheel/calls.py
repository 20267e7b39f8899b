"""One call of each function of an installed wheel, run by run_smoke.py in a
virtualenv where the libraries the wheel must not need are hidden.

    python calls.py RECIPE_FOLDER HIDDEN_FILE...

The calls reach what the module carries inside itself: ICU's UTS 46 data (a
full-width host name that maps to localhost, without which the judge is
refused) and RE2 with its Unicode tables. Prints one line when every answer
is right and fails on the first wrong one.
"""

from __future__ import annotations

import json
import os
import sys
from pathlib import Path

import orvane_recipe_check as orc

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "examples"))
from check_folder import read_snapshot  # noqa: E402


def check_recipe(recipe: Path) -> None:
    report = json.loads(orc.check_recipe_files_json(json.dumps(read_snapshot(recipe))))
    assert report["valid"] is True, report


def judges() -> None:
    judge = {
        "name": "grader",
        "instructions": "grade it",
        # Full-width letters: only UTS 46 mapping makes this host localhost,
        # which a plain-http local model must be.
        "llm": {"model": "m", "local": {"base_url": "http://\uff2c\uff4f\uff43\uff41\uff4c\uff48\uff4f\uff53\uff54:8080/v1",
                                        "api_key_env": "KEY"}},
        "on": [{"event": "tool", "match": {"zone": "/\\p{Greek}+\\s/i"}}],
    }
    parsed = json.loads(orc.parse_judge_definitions_json(json.dumps([{"path": "judges/g.yaml", "content": json.dumps(judge)}])))
    assert len(parsed) == 1 and parsed[0]["definition"]["llm"]["local"]["base_url"].startswith("http://"), parsed
    try:
        orc.parse_judge_definitions_json(json.dumps([{"path": "j.yaml", "content": json.dumps({**judge, "on": [{"event": "tool", "match": {"zone": "/(?<=a)/"}}]})}]))
    except ValueError as error:
        assert "look-around" in str(error), error
    else:
        raise AssertionError("a look-behind gate pattern was accepted")
    schema = json.loads(orc.judge_definition_schema_json())
    assert schema["type"] == "object", schema


MANIFEST = "variables:\n  - {name: title, default: \"\u00c9T\u00c9 \u00c0 PARIS\"}\n  - {name: pkg}\n"


def templates() -> None:
    manifest = json.loads(orc.parse_template_manifest_json(MANIFEST))
    assert [v["name"] for v in manifest["variables"]] == ["title", "pkg"], manifest
    values = json.loads(orc.resolve_template_variables_json(MANIFEST, json.dumps({"pkg": "demo"})))
    assert values == {"title": "\u00c9T\u00c9 \u00c0 PARIS", "pkg": "demo"}, values
    snapshot = json.dumps({"files": [{"path": "template.yaml", "content": MANIFEST},
                                     {"path": "template/{{pkg}}.md.tmpl", "content": "# {{ title }}"}],
                           "directories": []})
    rendered = json.loads(orc.render_template_json(snapshot, json.dumps(values)))
    assert rendered["files"] == [{"path": "demo.md", "content": "# \u00c9T\u00c9 \u00c0 PARIS"}], rendered
    renamed = json.loads(orc.ensure_identity_json(
        json.dumps({"files": [{"path": ".orvane/recipe.yaml", "content": "name: old\n"}], "directories": []}), "my-recipe"))
    assert renamed["files"] == [{"path": ".orvane/my-recipe.yaml", "content": "name: my-recipe\n"}], renamed


def main(argv: list[str]) -> int:
    recipe, hidden = Path(argv[1]), argv[2:]
    for path in hidden:
        assert os.path.getsize(path) == 0, f"{path} is not hidden"
    assert orc.__file__.startswith(sys.prefix), f"{orc.__file__} is not the wheel's copy in {sys.prefix}"
    for call in (lambda: check_recipe(recipe), judges, templates):
        call()
    print(f"{sys.version.split()[0]}: seven functions answered, {len(hidden)} libraries hidden")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
