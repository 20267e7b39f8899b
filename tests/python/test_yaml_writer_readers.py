"""The rewritten Runtime manifest as other tools read it: what
ensure_identity_json writes, PyYAML (YAML 1.1) and ruamel.yaml (YAML 1.2,
and 1.1 when asked) read back to the same values as our own reader, and a
text is quoted exactly where one of these readers would take its plain form
for another kind (or where YAML's syntax needs it)."""

from __future__ import annotations

import json
import random

import pytest
import yaml as pyyaml
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from ruamel.yaml import YAML
from ruamel.yaml.nodes import ScalarNode as RuamelScalarNode
from ruamel.yaml.resolver import VersionedResolver

from conftest import snapshot_json
from orvane_recipe_check import _native

MANIFEST = ".orvane/recipe.yaml"
TARGET = ".orvane/my-recipe.yaml"
NAME = "Rewritten"

_RUAMEL_12 = YAML(typ="safe")
_RUAMEL_11 = YAML(typ="safe")
_RUAMEL_11.version = (1, 1)

READERS = {
    "PyYAML": lambda text: pyyaml.load(text, Loader=pyyaml.SafeLoader),
    "ruamel.yaml 1.2": _RUAMEL_12.load,
    "ruamel.yaml 1.1": _RUAMEL_11.load,
}

STR_TAG = "tag:yaml.org,2002:str"
_PYYAML_RESOLVER = pyyaml.resolver.Resolver()
_RUAMEL_RESOLVERS = [VersionedResolver(version=(1, 2)), VersionedResolver(version=(1, 1))]


def rewrite(manifest_text: str, name: str = NAME) -> str:
    """The manifest text that the identity rewrite writes under a new name."""
    out = json.loads(_native.ensure_identity_json(snapshot_json({MANIFEST: manifest_text}), "my-recipe", name))
    return out["files"][0]["content"]


def rewrite_value(mapping: dict, name: str = NAME) -> str:
    # JSON is YAML to our reader; with ASCII escapes it holds only printable
    # characters, whatever the texts are.
    return rewrite(json.dumps(mapping), name)


def strict(value):
    """A form of a loaded value that tells apart what == does not: True and
    1, 1 and 1.0, 0.0 and -0.0, a text and a date."""
    if isinstance(value, dict):
        return ("map", tuple(sorted((strict(k), strict(v)) for k, v in value.items())))
    if isinstance(value, list):
        return ("seq", tuple(strict(v) for v in value))
    if isinstance(value, float):
        return ("float", repr(value))
    return (type(value).__name__, value)


def read_by_all(text: str, expected: dict) -> None:
    for reader, load in READERS.items():
        assert strict(load(text)) == strict(expected), reader


def others_resolve(text: str) -> bool:
    """Whether PyYAML or ruamel.yaml (1.2 or 1.1) resolves the plain scalar
    to anything but a text."""
    tags = [_PYYAML_RESOLVER.resolve(pyyaml.ScalarNode, text, (True, False))]
    tags += [str(r.resolve(RuamelScalarNode, text, (True, False))) for r in _RUAMEL_RESOLVERS]
    return any(tag != STR_TAG for tag in tags)


# ---- A table of texts and numbers ------------------------------------------------------------

WRITTEN = [
    # Texts to our reader that other readers take for dates, numbers or refuse.
    ("2001-12-14", "'2001-12-14'"),
    ("2024-02-30", "'2024-02-30'"),
    ("2001-12-14 21:59:43.10 -5", "'2001-12-14 21:59:43.10 -5'"),
    ("2001-12-14t21:59:43.10-05:00", "'2001-12-14t21:59:43.10-05:00'"),
    ("1_000", "'1_000'"),
    ("1__0", "'1__0'"),
    ("1_", "'1_'"),
    ("0x_1", "'0x_1'"),
    ("0b_", "'0b_'"),
    ("0o_7", "'0o_7'"),
    ("1:20", "'1:20'"),
    ("190:20:30.15", "'190:20:30.15'"),
    ("1_000.5", "'1_000.5'"),
    ("1_0e5", "'1_0e5'"),
    ("._", "'._'"),
    ("+_", "'+_'"),
    ("=", "'='"),
    # Texts for every reader: plain, as before.
    ("_1", "_1"),
    ("0o8", "0o8"),
    ("1e", "1e"),
    ("1.2.3", "1.2.3"),
    ("1:60", "1:60"),
    ("2001-12-1", "2001-12-1"),
    ("==", "=="),
    ("inf", "inf"),
    ("x-y", "x-y"),
    ("a:b", "a:b"),
    ("\u00e9t\u00e9 \u2728", "\u00e9t\u00e9 \u2728"),
    # Floating-point numbers: the exponent form with a point and a signed
    # exponent, which YAML 1.1 readers need; plain forms as before.
    (1e16, "1.0e+16"),
    (-1e16, "-1.0e+16"),
    (1e-7, "1.0e-7"),
    (5e-324, "5.0e-324"),
    (1.7976931348623157e308, "1.7976931348623157e+308"),
    (2.5e-7, "2.5e-7"),
    (1e15, "1000000000000000.0"),
    (1.5e-5, "0.000015"),
    (-0.0, "-0.0"),
]


@pytest.mark.parametrize(("value", "written"), WRITTEN)
def test_written_form_reads_back_everywhere(value, written):
    text = rewrite_value({"v": value})
    assert text == f"name: {NAME}\nv: {written}\n"
    read_by_all(text, {"name": NAME, "v": value})
    # Our own reader: a second rewrite reads the first text back.
    assert rewrite(text, "Again") == text.replace(NAME, "Again")


def test_keys_are_quoted_like_values():
    keys = ["2001-12-14", "1:20", "=", "0x_1", "1e16", "plain"]
    text = rewrite_value({k: k for k in keys})
    assert "'2001-12-14': '2001-12-14'\n" in text
    assert "plain: plain\n" in text
    read_by_all(text, {**{k: k for k in keys}, "name": NAME})


# ---- Random texts: quoted exactly where some reader needs it ---------------------------------

PIECES = [
    *"0123456789", "_", ":", ".", "+", "-", "e", "E", "x", "o", "b", "T", "t", "Z", " ", "=", "<", "~",
    "y", "n", "N", "O", "inf", "nan", "0x", "0o", "0b", "2001-12-14", "-05:00", ":59", "a", "#",
]


def syntax_needs_quotes(text: str) -> bool:
    """Texts the writer quotes whatever they resolve to: YAML's indicators,
    blanks at either end and the value and comment marks inside."""
    return (
        text == ""
        or text[0] in "-?:,[]{}#&*!|>'\"%@` "
        or text.endswith((" ", ":"))
        or ": " in text
        or " #" in text
        or text.startswith("...")
        or text == "<<"
    )


def test_random_texts_read_back_and_are_quoted_only_where_needed():
    rng = random.Random(2002)
    texts = sorted({"".join(rng.choice(PIECES) for _ in range(rng.randint(1, 5))) for _ in range(4000)})
    keys = [f"k{i:04}" for i in range(len(texts))]
    written = rewrite_value(dict(zip(keys, texts)))
    read_by_all(written, {**dict(zip(keys, texts)), "name": NAME})

    lines = dict(line.split(": ", 1) for line in written.splitlines())
    for key, text in zip(keys, texts):
        if syntax_needs_quotes(text):
            continue
        quoted = lines[key] != text
        assert quoted == (others_resolve(text) or not ours_reads_as_text(text)), text


def ours_reads_as_text(text: str) -> bool:
    """Whether our reader takes the plain scalar for this text: read and
    written again, it comes back as the text."""
    try:
        written = rewrite(f"v: {text}\n")
    except ValueError:
        return False
    return strict(READERS["PyYAML"](written)["v"]) == strict(text)


# ---- Random mappings --------------------------------------------------------------------------

AWKWARD = ["", "yes", "n", "~", "null", "0x_1", "1:20", "2001-12-14", "=", "<<", "1_000", "- a", "a: b", " x", "#"]
TEXTS = st.text(max_size=10) | st.sampled_from(AWKWARD)
SCALARS = (
    st.none()
    | st.booleans()
    | st.integers(min_value=-(2**63), max_value=2**64 - 1)
    | st.floats(allow_nan=False, allow_infinity=False)
    | TEXTS
)
VALUES = st.recursive(
    SCALARS, lambda inner: st.lists(inner, max_size=4) | st.dictionaries(TEXTS, inner, max_size=4), max_leaves=16
)


@settings(max_examples=150, deadline=None, suppress_health_check=[HealthCheck.too_slow])
@given(st.dictionaries(TEXTS, VALUES, max_size=5))
def test_random_mappings_read_back_everywhere(mapping):
    text = rewrite_value(mapping)
    expected = {**mapping, "name": NAME}
    read_by_all(text, expected)
    # Our reader reads the text back to the same mapping: rewritten again
    # under another name it gives that mapping with the other name.
    again = rewrite(text, "Again")
    assert strict(READERS["PyYAML"](again)) == strict({**mapping, "name": "Again"})
