"""Checks, parses and renders Recipes through the native core in ``_native``."""

from . import _native
from ._native import (
    __version__,
    check_recipe_files_json,
    ensure_identity_json,
    judge_definition_schema_json,
    parse_judge_definitions_json,
    parse_template_manifest_json,
    render_template_json,
    resolve_template_variables_json,
)

__all__ = [
    "__version__",
    "check_recipe_files_json",
    "parse_template_manifest_json",
    "resolve_template_variables_json",
    "render_template_json",
    "ensure_identity_json",
    "parse_judge_definitions_json",
    "judge_definition_schema_json",
]
