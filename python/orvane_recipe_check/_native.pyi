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

__version__: str

def check_recipe_files_json(snapshot_json: str) -> str:
    """Validate a serialized in-memory Recipe snapshot and return a serialized report."""

def parse_template_manifest_json(manifest_yaml: str) -> str:
    """Parse a serialized `template.yaml` into its manifest."""

def resolve_template_variables_json(manifest_yaml: str, supplied_json: str) -> str:
    """Resolve supplied values against a template manifest, filling defaults."""

def render_template_json(snapshot_json: str, variables_json: str) -> str:
    """Render a serialized template repository snapshot into a Recipe snapshot."""

def ensure_identity_json(snapshot_json: str, slug: str, name: str | None = None) -> str:
    """Make a rendered snapshot answer to `slug`, whatever the template did."""

def parse_judge_definitions_json(sources_json: str) -> str:
    """Strictly parse serialized judge YAML sources into normalized definitions."""

# The module gives this function no docstring.
def judge_definition_schema_json() -> str: ...
