"""Rendering a template repository of 2 000 files and about 50 MB: every
file under template/, with placeholders in paths and texts, half of them
.tmpl files. The peer is the same substitution done in Python with one
re.sub per text and path (no checks, no output-path rules), as a yardstick.

Usage: PYTHONPATH=<build>/python python bench/render_bench.py [--files N] [--mb M] [--rounds R]
"""

from __future__ import annotations

import argparse
import json
import re

from bench_common import best_and_median, result
from orvane_recipe_check import _native
from recipe_samples import manifest_yaml

LINE = "Project {{ project }} keeps {{ replicas }} replicas in a {{ tone }} tone; plain prose follows here.\n"
PLAIN = "Plain prose without placeholders, long enough to be copied rather than scanned twice.\n"


def template_repository(files, total_bytes):
    per_file = total_bytes // files
    body_lines = max(1, per_file // ((len(LINE) + len(PLAIN)) // 2))
    tree = [{"path": "template.yaml", "content": manifest_yaml(1)}]
    for k in range(files):
        lines = [LINE if n % 4 == 0 else PLAIN for n in range(body_lines)]
        if k % 2:
            path = f"template/area-{k % 20:02d}/{{{{ project }}}}-{k}.md.tmpl"
        else:
            path = f"template/area-{k % 20:02d}/file-{k}.md"
        tree.append({"path": path, "content": "".join(lines)})
    return json.dumps({"files": tree, "directories": ["template"]})


PLACEHOLDER = re.compile(r"\{\{\s*([a-z_]+)\s*\}\}")


def python_render(snapshot_text, values):
    snapshot = json.loads(snapshot_text)
    out = []
    for f in snapshot["files"]:
        if not f["path"].startswith("template/"):
            continue
        path = PLACEHOLDER.sub(lambda m: str(values[m[1]]), f["path"][len("template/"):])
        content = f["content"]
        if path.endswith(".tmpl"):
            path = path[:-5]
            content = PLACEHOLDER.sub(lambda m: str(values[m[1]]), content)
        out.append({"path": path, "content": content})
    return json.dumps({"files": out, "directories": []})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--files", type=int, default=2000)
    parser.add_argument("--mb", type=float, default=50)
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()

    snapshot = template_repository(args.files, int(args.mb * 1e6))
    values = {"project": "demo", "with_judges": True, "replicas": 3, "tone": "formal"}
    variables = json.dumps(values)
    rendered = json.loads(_native.render_template_json(snapshot, variables))
    assert len(rendered["files"]) == args.files
    assert rendered == json.loads(python_render(snapshot, values))
    best, median = best_and_median(lambda: _native.render_template_json(snapshot, variables), args.rounds)
    peer, peer_median = best_and_median(lambda: python_render(snapshot, values), args.rounds)
    mb = len(snapshot) / 1e6
    print(f"template repository: {args.files} files, {mb:.1f} MB")
    print(f"  render_template_json: best {best * 1e3:.1f} ms, median {median * 1e3:.1f} ms, {mb / best:.0f} MB/s")
    print(f"  Python json + re.sub: best {peer * 1e3:.1f} ms, median {peer_median * 1e3:.1f} ms")
    result(f"render: {args.files} files, {mb:.0f} MB", best, "json + re.sub in Python", peer)


if __name__ == "__main__":
    main()
