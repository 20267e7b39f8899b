"""The type stub of the module says what the module says.

stubtest (run by scripts/test) compares names and signatures; it does not
look at docstrings, which editors show from the stub.
"""

from __future__ import annotations

import ast
import pathlib

import pytest

from orvane_recipe_check import _native

STUB = pathlib.Path(__file__).resolve().parents[2] / "python" / "orvane_recipe_check" / "_native.pyi"


def stub_functions() -> dict[str, ast.FunctionDef]:
    tree = ast.parse(STUB.read_text(encoding="utf-8"))
    return {node.name: node for node in tree.body if isinstance(node, ast.FunctionDef)}


@pytest.mark.parametrize("name", [name for name in _native.__all__ if name != "__version__"])
def test_stub_docstring_is_the_module_docstring(name: str) -> None:
    assert ast.get_docstring(stub_functions()[name], clean=False) == getattr(_native, name).__doc__
