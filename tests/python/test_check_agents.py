"""The agent findings of the recipe check: each agent file on its own (reading,
identity, model settings, session, tools, MCP selection, lists) and the
agents of a Recipe together (names, from chains, model names, skills,
subagents, effective MCP access under the package policy)."""

from __future__ import annotations

import json

import pytest

from conftest import snapshot_json
from orvane_recipe_check import _native

MODEL = {"ai": {"model": "openrouter/x"}}


def report(agents, vrin=None, files=None, directories=("agents",)):
    """The report of a Recipe with these agent files (path to text) beside a
    package.json that raises nothing of its own."""
    tree = {"package.json": json.dumps({"name": "demo", "vrin": vrin or {}}), **agents, **(files or {})}
    return json.loads(_native.check_recipe_files_json(snapshot_json(tree, directories)))


def findings(agents, **kwargs):
    """Each diagnostic as (code, path, message, help); help None when absent."""
    result = []
    for d in report(agents, **kwargs)["diagnostics"]:
        assert "span" not in d or d["code"] == "agent.yaml_malformed"
        result.append((d["code"], d["path"], d["message"], d.get("help")))
    return result


def file_findings(content, **kwargs):
    """(code, message, help) of the one agent file agents/a.yaml."""
    result = []
    for code, path, message, help_text in findings({"agents/a.yaml": content}, **kwargs):
        assert path == "agents/a.yaml"
        result.append((code, message, help_text))
    return result


def fields_findings(**fields):
    """The findings of an agent named a with a model and these fields (JSON
    text, which YAML reads alike)."""
    return file_findings(json.dumps({"name": "a", **MODEL, **fields}))


def codes(found):
    return [f[0] for f in found]


def agent_yaml(name, **fields):
    return json.dumps({"name": name, **fields})


# --- reading the file ---------------------------------------------------------

INVALID = ("agent.invalid", "Agent file must contain a YAML object", "make the top-level YAML value a mapping")
NAME_HELP = "set name to the stable identity used by references and telemetry"
NAME_MISSING = ("agent.name_missing", "Agent must declare a non-empty name", NAME_HELP)


@pytest.mark.parametrize(
    "content, expected",
    [
        (None, ("agent.unreadable", "Agent YAML content was not provided",
                "supply agent YAML content to the validator")),
        ("", INVALID),
        ("# only a comment\n", INVALID),
        ("- name: a\n", INVALID),
        ("name\n", INVALID),
        ("{}\n", NAME_MISSING),
        ("name: '  '\n", NAME_MISSING),
        ("name: 123\n", ("agent.name_invalid", "Agent name must be a string", NAME_HELP)),
        ("name: [a]\n", ("agent.name_invalid", "Agent name must be a string", NAME_HELP)),
        ("name:\n", ("agent.name_invalid", "Agent name must be a string", NAME_HELP)),
    ],
)
def test_files_that_stand_for_no_agent(content, expected):
    # Without a summary nothing of the agents together is checked either.
    assert file_findings(content) == [expected]


def test_malformed_yaml_quotes_the_reader_and_has_its_span():
    [d] = report({"agents/a.yaml": "name: a\nb: [\n"})["diagnostics"]
    assert d["code"] == "agent.yaml_malformed"
    assert d["help"] == "fix the YAML syntax"
    assert d["message"].startswith("Agent file is not valid YAML: error: line 3 column 1: ")
    assert d["span"] == {"line": 3, "column": 1}


def test_unknown_keys_come_before_the_name_in_key_order():
    supported = ("supported fields: name, from, description, model, ai, session, tools, mcp, skills, subagents, "
                 "system_instructions")
    assert file_findings("zeta: 1\nAlpha: 2\n") == [
        ("agent.key_unknown", "Agent contains unknown field 'Alpha'", supported),
        ("agent.key_unknown", "Agent contains unknown field 'zeta'", supported),
        NAME_MISSING,
    ]


# --- name, description, from -------------------------------------------------

KEBAB = ("agent.name_invalid", "Agent name must use lowercase kebab-case",
         "use lowercase letters and numbers separated by single hyphens")


@pytest.mark.parametrize("name", ["' a'", "My_Agent", "a--b", "-a", "a-", "\u00e9"])
def test_name_outside_kebab_case_is_reported_and_kept(name):
    found = file_findings(f"name: {name}\nai:\n  model: gpt-4\n")
    held = json.loads(json.dumps(name.strip("'"))) if name.startswith("'") else name
    assert found == [
        KEBAB,
        ("agent.ai.model_invalid", f"Recipe agent '{held}' has invalid ai.model 'gpt-4' - expected "
                                   "'<provider>/<model_id>'", "use an available provider and model identifier"),
    ]


def test_quoted_number_is_a_kebab_case_name():
    assert file_findings("name: '123'\nai: {model: a/b}\n") == []


@pytest.mark.parametrize(
    "line, expected",
    [
        ("description: 5", [("agent.description_invalid", "Agent description must be a string",
                             "remove description or provide a string")]),
        ("description:", [("agent.description_invalid", "Agent description must be a string",
                           "remove description or provide a string")]),
        ("description: ''", []),
        ("from: ' '", [("agent.from_invalid", "Agent from must be a non-empty string",
                        "remove the field or reference an existing agent")]),
        ("from:", [("agent.from_invalid", "Agent from must be a non-empty string",
                    "remove the field or reference an existing agent")]),
        ("from: [a]", [("agent.from_invalid", "Agent from must be a non-empty string",
                        "remove the field or reference an existing agent")]),
    ],
)
def test_description_and_unusable_from(line, expected):
    assert file_findings(f"name: a\nai: {{model: a/b}}\n{line}\n") == expected


def test_from_outside_kebab_case_is_still_followed():
    found = findings({"agents/a.yaml": "name: a\nfrom: Base\n", "agents/b.yaml": "name: Base\nai: {model: a/b}\n"})
    assert found == [
        ("agent.from_invalid", "agents/a.yaml", "Agent from must use lowercase kebab-case",
         "reference an agent by its portable name"),
        KEBAB[:1] + ("agents/b.yaml",) + KEBAB[1:],
    ]


# --- model and ai --------------------------------------------------------------

MODEL_FIELDS = ("supported fields: name, thinking_level, temperature, max_tokens, cache_retention, timeout_ms, "
                "max_retries, max_retry_delay_ms, providers")
LEVEL_HELP = "use off, minimal, low, medium, high, xhigh, or max"


def test_model_and_ai_both_null():
    assert file_findings("name: a\nmodel:\nai:\n") == [
        ("agent.ai_model_conflict", "Agent must not declare both ai and model",
         "use ai; model is retained only for backwards compatibility"),
        ("agent.model_invalid", "Agent model must be an object", "make model a mapping of supported model settings"),
        ("agent.ai_invalid", "Agent ai must be an object", None),
        ("agent.model.name_missing", "Recipe agent 'a' must declare model.name directly or inherit it with from",
         "set a model or inherit one from a base agent"),
    ]


def test_conflicting_model_settings_are_both_checked_and_both_declare():
    assert codes(file_findings("name: a\nmodel: {name: p/m, bogus: 1}\nai: {model: q/n, bogus: 1}\n")) == [
        "agent.ai_model_conflict", "agent.model_key_unknown", "agent.ai_key_unknown"]


@pytest.mark.parametrize(
    "model, ok",
    [
        ("'  openrouter/x  '", True),
        ("a/b c:d", True),
        ("p/", False),
        ("/x", False),
        ("'a b/x'", False),
        ("a:b/x", False),
        ("'a\u2003b/x'", False),
        ("gpt-4", False),
    ],
)
def test_model_reference_form(model, ok):
    trimmed = model.strip("'").strip()
    expected = [] if ok else [
        ("agent.ai.model_invalid", f"Recipe agent 'a' has invalid ai.model '{trimmed}' - expected "
                                   "'<provider>/<model_id>'", "use an available provider and model identifier")]
    assert file_findings(f"name: a\nai:\n  model: {model}\n") == expected
    legacy = [("agent.model.name_invalid", m.replace("ai.model", "model.name"), h) for _, m, h in expected]
    assert file_findings(f"name: a\nmodel:\n  name: {model}\n") == legacy


@pytest.mark.parametrize("value", ["''", "5", "", "[a/b]"])
def test_model_name_that_is_no_text(value):
    # Nothing is declared, so the agent also lacks a model name.
    missing = ("agent.model.name_missing", "Recipe agent 'a' must declare model.name directly or inherit it with from",
               "set a model or inherit one from a base agent")
    assert file_findings(f"name: a\nmodel:\n  name: {value}\n") == [
        ("agent.model.name_invalid", "Agent model.name must be a non-empty string",
         "set an available provider and model identifier"), missing]
    assert file_findings(f"name: a\nai:\n  model: {value}\n") == [
        ("agent.ai.model_invalid", "Agent ai.model must be a non-empty string", None), missing]


def test_legacy_model_fields_in_order():
    content = """name: a
model:
  name: p/m
  providers: 3
  cache_retention: forever
  max_retry_delay_ms: -1
  max_retries: 2.0
  timeout_ms: 0
  max_tokens: '8'
  temperature: -0.1
  thinking_level: MAX
  extra: 1
"""
    assert file_findings(content) == [
        ("agent.model_key_unknown", "Agent model contains unknown field 'extra'", MODEL_FIELDS),
        ("agent.model.thinking_level_invalid", "Agent model.thinking_level is unsupported", LEVEL_HELP),
        ("agent.model.temperature_invalid", "Agent model.temperature must be a number >= 0", None),
        ("agent.model.max_tokens_invalid", "Agent model.max_tokens must be an integer >= 1", None),
        ("agent.model.timeout_ms_invalid", "Agent model.timeout_ms must be an integer >= 1", None),
        ("agent.model.max_retry_delay_ms_invalid", "Agent model.max_retry_delay_ms must be an integer >= 0", None),
        ("agent.model.cache_retention_invalid", "Agent model.cache_retention is unsupported",
         "use none, short, or long"),
        ("agent.model.providers_invalid", "Agent model.providers must be an object", None),
    ]


@pytest.mark.parametrize(
    "key, value, ok",
    [
        ("temperature", "0.7", True),
        ("temperature", "0", True),
        ("temperature", "true", False),
        ("max_tokens", "1", True),
        ("max_tokens", "1.5", False),
        ("max_tokens", "0", False),
        ("max_tokens", "1e30", True),
        ("max_retries", "0", True),
        ("max_retries", "-0.0", True),
        ("max_retries", "null", False),
        ("max_retries", "[1]", False),
        ("timeout_ms", "0x10", True),
    ],
)
def test_model_numbers(key, value, ok):
    expected = {"temperature": "a number >= 0", "max_tokens": "an integer >= 1", "timeout_ms": "an integer >= 1",
                "max_retries": "an integer >= 0"}[key]
    found = file_findings(f"name: a\nmodel:\n  name: p/m\n  {key}: {value}\n")
    assert found == ([] if ok else [(f"agent.model.{key}_invalid", f"Agent model.{key} must be {expected}", None)])


def test_ai_options_keys():
    found = fields_findings(ai={"model": "p/m", "thinking_level": "max",
                                "options": {"Top_K": 1, "api_key": 2, "top_k": 3, "_k": 4, "top__k": 5, "k_": 6,
                                            "a1": 7, "top-k": 8, "azure_deployment_name": 9}})
    assert found == [
        ("agent.ai.options_key_invalid", "Agent ai.options key 'Top_K' must use snake_case", None),
        ("agent.ai.options_key_invalid", "Agent ai.options key '_k' must use snake_case", None),
        ("agent.ai.options_key_blocked", "Agent ai.options cannot configure host-owned option 'api_key'", None),
        ("agent.ai.options_key_blocked", "Agent ai.options cannot configure host-owned option 'azure_deployment_name'",
         None),
        ("agent.ai.options_key_invalid", "Agent ai.options key 'k_' must use snake_case", None),
        ("agent.ai.options_key_invalid", "Agent ai.options key 'top-k' must use snake_case", None),
        ("agent.ai.options_key_invalid", "Agent ai.options key 'top__k' must use snake_case", None),
    ]


def test_ai_fields_in_order_and_options_that_are_no_mapping_end_ai():
    assert fields_findings(ai={"model": "p/m", "thinking_level": "Low", "zz": 1, "options": 5,
                               "providers": {"bogus": 1}}) == [
        ("agent.ai_key_unknown", "Agent ai contains unknown field 'zz'",
         "supported fields: model, thinking_level, options, providers"),
        ("agent.ai.thinking_level_invalid", "Agent ai.thinking_level is unsupported", LEVEL_HELP),
        ("agent.ai.options_invalid", "Agent ai.options must be an object", None),
    ]


# --- provider options ------------------------------------------------------------

def providers_findings(providers, ai_form):
    if ai_form:
        return fields_findings(ai={"model": "p/m", "providers": providers})
    return file_findings(json.dumps({"name": "a", "model": {"name": "p/m", "providers": providers}}))


ROUTING_HELP = ("supported fields: allow_fallbacks, require_parameters, data_collection, zdr, "
                "enforce_distillable_text, order, only, ignore, quantizations, sort, max_price, "
                "preferred_min_throughput, preferred_max_latency")


@pytest.mark.parametrize("ai_form", [False, True])
def test_provider_entries(ai_form):
    found = providers_findings({
        "openrouter": {"routing": {"anything": 1, "zdr": True}, "x": 1},
        "anthropic": {"betas": ["a", " "], "context_management": [], "other": 1},
        "vercel_ai_gateway": {"routing": {"byok": None, "free": 1}, "y": 1},
        "zzz": 1,
    }, ai_form)
    expected = []
    if not ai_form:
        expected.append(("agent.model.providers_key_unknown",
                         "Agent model.providers contains unknown field 'vercel_ai_gateway'",
                         "use only openrouter and anthropic"))
    expected += [
        ("agent.model.providers_key_unknown", "Agent model.providers contains unknown field 'zzz'",
         "use only openrouter, anthropic, and vercel_ai_gateway" if ai_form else "use only openrouter and anthropic"),
        ("agent.model.providers.openrouter_key_unknown", "Agent model.providers.openrouter contains unknown field 'x'",
         "use only routing"),
    ]
    if not ai_form:
        expected.append(("agent.model.providers.openrouter.routing_key_unknown",
                         "Agent OpenRouter routing contains unknown field 'anything'", ROUTING_HELP))
    expected += [
        ("agent.model.providers.anthropic_key_unknown",
         "Agent model.providers.anthropic contains unknown field 'other'", "use only betas and context_management"),
        ("agent.model.providers.anthropic_betas_invalid",
         "Agent model.providers.anthropic.betas must be an array of non-empty strings", None),
        ("agent.model.providers.anthropic_context_management_invalid",
         "Agent model.providers.anthropic.context_management must be an object", None),
    ]
    if ai_form:
        expected += [
            ("agent.ai.providers.vercel_ai_gateway_key_unknown",
             "Agent ai.providers.vercel_ai_gateway contains unknown field 'y'", "use only routing"),
            ("agent.ai.providers.vercel_ai_gateway.routing_key_blocked",
             "Agent ai.providers.vercel_ai_gateway.routing cannot configure host-owned field 'byok'", None),
        ]
    assert found == expected


@pytest.mark.parametrize(
    "providers, expected",
    [
        # An entry that is no mapping ends the provider check.
        ({"openrouter": 1, "anthropic": 2}, [("agent.model.providers.openrouter_invalid",
                                              "Agent model.providers.openrouter must be an object", None)]),
        ({"anthropic": "x", "vercel_ai_gateway": 1}, [("agent.model.providers.anthropic_invalid",
                                                       "Agent model.providers.anthropic must be an object", None)]),
        ({"vercel_ai_gateway": []}, [("agent.ai.providers.vercel_ai_gateway_invalid",
                                      "Agent ai.providers.vercel_ai_gateway must be an object", None)]),
        # A routing that is no mapping does not.
        ({"openrouter": {"routing": 1}, "anthropic": 2}, [
            ("agent.model.providers.openrouter.routing_invalid",
             "Agent model.providers.openrouter.routing must be an object", None),
            ("agent.model.providers.anthropic_invalid", "Agent model.providers.anthropic must be an object", None)]),
        ({"vercel_ai_gateway": {"routing": None}}, [
            ("agent.ai.providers.vercel_ai_gateway.routing_invalid",
             "Agent ai.providers.vercel_ai_gateway.routing must be an object", None)]),
        ({"anthropic": {"betas": [], "context_management": {"x": 1}}}, []),
        ({"anthropic": {"betas": "b"}}, [("agent.model.providers.anthropic_betas_invalid",
                                          "Agent model.providers.anthropic.betas must be an array of non-empty strings",
                                          None)]),
    ],
)
def test_provider_check_stops(providers, expected):
    assert providers_findings(providers, True) == expected


# --- session -----------------------------------------------------------------------

def session_findings(session_yaml):
    return file_findings("name: a\nai: {model: p/m}\nsession:\n" + session_yaml)


def test_session_fields_in_order():
    found = session_findings("""  zz: 1
  images: {auto_resize: 'true', block_images: yes, x: 1}
  compaction: []
  retry: {enabled: on, max_retries: 3.0, base_delay_ms: 2.5, provider: {timeout_ms: 0, max_retries: 9007199254740991,
          max_retry_delay_ms: 9007199254740992, y: 1}, z: 1}
  tool_execution: serial
  follow_up_mode: one-at-a-time
  steering_mode: All
""")
    assert found == [
        ("agent.session_key_unknown", "Agent session contains unknown field 'zz'",
         "supported fields: steering_mode, follow_up_mode, tool_execution, retry, compaction, images"),
        ("agent.session.steering_mode_invalid", "Agent session.steering_mode must be all or one-at-a-time", None),
        ("agent.session.tool_execution_invalid", "Agent session.tool_execution must be parallel or sequential", None),
        ("agent.session.retry_key_unknown", "Agent session.retry contains unknown field 'z'",
         "supported fields: enabled, max_retries, base_delay_ms, provider"),
        ("agent.session.retry.base_delay_ms_invalid", "Agent session.retry.base_delay_ms must be an integer >= 0",
         None),
        ("agent.session.retry.provider_key_unknown", "Agent session.retry.provider contains unknown field 'y'",
         "supported fields: timeout_ms, max_retries, max_retry_delay_ms"),
        ("agent.session.retry.provider.timeout_ms_invalid",
         "Agent session.retry.provider.timeout_ms must be an integer >= 1", None),
        ("agent.session.retry.provider.max_retry_delay_ms_invalid",
         "Agent session.retry.provider.max_retry_delay_ms must be an integer >= 0", None),
        ("agent.session.compaction_invalid", "Agent session.compaction must be an object", None),
        ("agent.session.images_key_unknown", "Agent session.images contains unknown field 'x'",
         "supported fields: auto_resize, block_images"),
        ("agent.session.images.auto_resize_invalid", "Agent session.images.auto_resize must be a boolean", None),
    ]


@pytest.mark.parametrize(
    "session_yaml, expected",
    [
        ("  retry: 5\n", [("agent.session.retry_invalid", "Agent session.retry must be an object", None)]),
        ("  retry: {provider: null}\n", [("agent.session.retry.provider_invalid",
                                          "Agent session.retry.provider must be an object", None)]),
        ("  retry: {max_retries: -1}\n", [("agent.session.retry.max_retries_invalid",
                                           "Agent session.retry.max_retries must be an integer >= 0", None)]),
        ("  retry: {max_retries: '3'}\n", [("agent.session.retry.max_retries_invalid",
                                            "Agent session.retry.max_retries must be an integer >= 0", None)]),
        ("  retry: {enabled: null}\n", [("agent.session.retry.enabled_invalid",
                                         "Agent session.retry.enabled must be a boolean", None)]),
        ("  compaction: {enabled: false, reserve_tokens: 0, keep_recent_tokens: 1.5}\n", [
            ("agent.session.compaction.keep_recent_tokens_invalid",
             "Agent session.compaction.keep_recent_tokens must be an integer >= 0", None)]),
        ("  steering_mode: all\n  follow_up_mode: 1\n  tool_execution: sequential\n", [
            ("agent.session.follow_up_mode_invalid", "Agent session.follow_up_mode must be all or one-at-a-time",
             None)]),
    ],
)
def test_session_sub_mappings(session_yaml, expected):
    assert session_findings(session_yaml) == expected


def test_session_that_is_no_mapping():
    assert file_findings("name: a\nai: {model: p/m}\nsession:\n") == [
        ("agent.session_invalid", "Agent session must be an object", None)]


# --- tools, skills, subagents --------------------------------------------------------

LIST_HELP = "use a list containing only non-empty strings"


@pytest.mark.parametrize("key", ["tools", "skills", "subagents"])
@pytest.mark.parametrize(
    "value, message",
    [
        ("x", "field must be an array of strings"),
        ({"a": 1}, "field must be an array of strings"),
        (["x", 1], "item 1 must be a non-empty string"),
        (["x", "y", " "], "item 2 must be a non-empty string"),
    ],
)
def test_lists_that_are_no_lists_of_texts(key, value, message):
    assert fields_findings(**{key: value}) == [(f"agent.{key}_invalid", message, LIST_HELP)]


def test_duplicates_and_reserved_tools():
    assert fields_findings(tools=["agent", " agent ", "read", "read"], skills=[], subagents=["a", "a", "a"]) == [
        ("agent.tools_duplicate", "Agent tools must not contain duplicate entries", "remove duplicate entries"),
        ("agent.tools_reserved", "Agent tools must not declare session-generated tools: agent, agent",
         "remove the generated tool from the tools list"),
        ("agent.subagents_duplicate", "Agent subagents must not contain duplicate entries", "remove duplicate entries"),
    ]


# --- mcp of an agent file ------------------------------------------------------------

POLICY = {"mcp": {"servers": [{"id": server_id, "tools": {"include": ["*"]}} for server_id in ("github", "web")]}}
MCP_NOT_AN_OBJECT = ("agent.mcp_invalid", "Agent mcp must be an object",
                     "remove mcp for no access, or declare server policies")
SERVERS_REQUIRED = ("agent.mcp_servers_invalid", "Agent mcp.servers is required",
                    "declare server selections under mcp.servers")
SERVERS_NOT_AN_OBJECT = ("agent.mcp_servers_invalid", "Agent mcp.servers must be an object",
                         "move server selections under mcp.servers")


def mcp_findings(mcp):
    found = findings({"agents/a.yaml": agent_yaml("a", **MODEL, mcp=mcp)}, vrin=POLICY)
    assert all(path == "agents/a.yaml" for _, path, _, _ in found)
    return [(c, m, h) for c, _, m, h in found]


@pytest.mark.parametrize(
    "mcp, expected",
    [
        (None, [MCP_NOT_AN_OBJECT]),
        ({}, [SERVERS_REQUIRED]),
        ({"mode": "CLI", "extra": 1}, [
            ("agent.mcp_mode_invalid", "Agent mcp.mode must be 'cli' or 'tools'", "set mcp.mode to cli or tools"),
            SERVERS_REQUIRED,
            ("agent.mcp_key_unknown", "Unknown Agent mcp field 'extra'", "use only mode and servers")]),
        # servers that is no mapping ends the check of mcp, its other keys included.
        ({"mode": None, "servers": [], "extra": 1}, [
            ("agent.mcp_mode_invalid", "Agent mcp.mode must be 'cli' or 'tools'", "set mcp.mode to cli or tools"),
            SERVERS_NOT_AN_OBJECT]),
        ({"servers": {" ": {}, "web": ["read"]}}, [
            ("agent.mcp_server_invalid", "Agent mcp server ids must be non-empty strings",
             "remove the entry or give the server a non-empty identifier"),
            ("agent.mcp_invalid", "Agent mcp server 'web' must be an object",
             "remove the server for no access, or declare its tool policy")]),
    ],
)
def test_mcp_structure(mcp, expected):
    assert mcp_findings(mcp) == expected


def test_mcp_selectors():
    found = mcp_findings({"mode": "tools", "servers": {"github": {
        "include": ["*", "read", "re*d", "read "],
        "exclude": ["*", "w?"],
        "defer": ["*", "*"],
        "eager": "*",
        "bogus": 1,
    }}})
    assert found == [
        ("agent.mcp_key_unknown", "Agent mcp server 'github' contains unknown field 'bogus'",
         "use only include, exclude, defer, and eager"),
        ("agent.mcp_selector_duplicate", "Agent mcp server 'github' include must not contain duplicates",
         "remove duplicate selectors"),
        ("agent.mcp_selector_invalid",
         "Agent mcp server 'github' include entry 're*d' must be an exact tool name or '*'", None),
        ("agent.mcp_selector_invalid", "Agent mcp server 'github' exclude entry '*' must be an exact tool name", None),
        ("agent.mcp_selector_duplicate", "Agent mcp server 'github' defer must not contain duplicates",
         "remove duplicate selectors"),
        ("agent.mcp_activation_selector_invalid", "Agent mcp server 'github' defer must use '*' by itself", None),
        ("agent.mcp_invalid", "mcp.github.eager: field must be an array of strings",
         "use a list containing only non-empty tool names"),
    ]


def test_activation_selectors_in_cli_mode_are_reported_by_the_file_only():
    # The effective selection drops defer and eager in the cli mode, so the
    # agents together raise nothing more about them.
    assert mcp_findings({"mode": "cli", "servers": {"web": {"include": ["a"], "defer": ["x"], "eager": [" "]}}}) == [
        ("agent.mcp_activation_invalid", "Agent mcp server 'web' defer is only valid when mcp.mode is tools",
         "remove the activation selector or set mcp.mode to tools"),
        ("agent.mcp_activation_invalid", "Agent mcp server 'web' eager is only valid when mcp.mode is tools",
         "remove the activation selector or set mcp.mode to tools"),
        ("agent.mcp_invalid", "mcp.web.eager: item 0 must be a non-empty string",
         "use a list containing only non-empty tool names"),
    ]


def test_server_ids_that_collide_after_normalization():
    found = mcp_findings({"servers": {"GitHub": {"include": ["a"]}, "github": {"include": ["b*"]}}})
    assert found == [
        ("agent.mcp_selector_invalid", "Agent mcp server 'github' include entry 'b*' must be an exact tool name or '*'",
         None),
        ("agent.mcp_server_collision", "Agent mcp server 'github' collides with another server after id normalization",
         "use server ids that remain unique after normalization"),
    ]


# --- system_instructions -------------------------------------------------------------

SI = "agent.system_instructions_invalid"


@pytest.mark.parametrize(
    "value, expected",
    [
        ("x", [(SI, "Agent system_instructions must be an object", None)]),
        ({"mode": "prepend"}, [(SI, "Agent system_instructions must declare content", None),
                               (SI, "Agent system_instructions.mode must be append or replace", None)]),
        ({"content": 1, "mode": 2, "x": 3}, [
            ("agent.system_instructions_key_unknown", "Agent system_instructions contains unknown field 'x'",
             "use only mode and content"),
            (SI, "Agent system_instructions.content must be a string", None),
            (SI, "Agent system_instructions.mode must be a string", None)]),
        ({"content": " ", "mode": "replace"}, []),
    ],
)
def test_system_instructions(value, expected):
    assert fields_findings(system_instructions=value) == expected


# --- agents together: names and from chains ---------------------------------------------

def chain(count, model_at=None):
    """Agents a000 -> a001 -> ... each inheriting from the next; a model on
    every agent, or only on the one at model_at."""
    agents = {}
    for i in range(count):
        fields = {}
        if i + 1 < count:
            fields["from"] = f"a{i + 1:03d}"
        if model_at is None or model_at == i:
            fields.update(MODEL)
        agents[f"agents/a{i:03d}.yaml"] = agent_yaml(f"a{i:03d}", **fields)
    return agents


def model_missing(name, path):
    return ("agent.model.name_missing", path,
            f"Recipe agent '{name}' must declare model.name directly or inherit it with from",
            "set a model or inherit one from a base agent")


def test_no_summary_means_no_checks_across_agents():
    assert findings({"agents/a.yaml": "[]", "agents/b.yaml": "{}"}) == [
        ("agent.invalid", "agents/a.yaml") + INVALID[1:],
        ("agent.name_missing", "agents/b.yaml") + NAME_MISSING[1:],
    ]


def test_duplicate_names_give_one_finding_and_the_greatest_path_wins():
    found = findings({
        "agents/a.yaml": agent_yaml("alpha", **MODEL),
        "agents/b.yaml": agent_yaml("alpha", **MODEL),
        "agents/c.yaml": agent_yaml("alpha"),
        "agents/d.yaml": agent_yaml("beta", **MODEL, **{"from": "gamma"}),
    })
    assert found == [
        ("agent.name_duplicate", "agents", "Recipe agent name 'alpha' is declared by multiple files",
         "choose unique agent names"),
        model_missing("alpha", "agents/c.yaml"),
        ("agent.from_missing", "agents/d.yaml", "Recipe agent 'beta' inherits from missing agent 'gamma'",
         "update from to reference an existing agent"),
    ]


def cycle(name, path):
    return ("agent.from_cycle", path, f"Recipe agent '{name}' has cyclic from chain", "remove the inheritance cycle")


def test_cycles_are_raised_where_the_from_is_at_fault():
    found = findings({
        "agents/a.yaml": agent_yaml("a", **MODEL, **{"from": "b"}),
        "agents/b.yaml": agent_yaml("b", **MODEL, **{"from": "a"}),
        "agents/s.yaml": agent_yaml("s", **MODEL, **{"from": "s"}),
        "agents/t.yaml": agent_yaml("t", **{"from": " s "}),
    })
    assert found == [
        ("agent.from_invalid", "agents/t.yaml", "Agent from must use lowercase kebab-case",
         "reference an agent by its portable name"),
        cycle("b", "agents/b.yaml"),
        cycle("a", "agents/a.yaml"),
        cycle("s", "agents/s.yaml"),
        ("agent.from_missing", "agents/t.yaml", "Recipe agent 't' inherits from missing agent ' s '",
         "update from to reference an existing agent"),
        model_missing("t", "agents/t.yaml"),
    ]


def test_a_broken_link_is_reported_by_every_walk_through_it():
    agents = {
        "agents/a.yaml": agent_yaml("a", **{"from": "b"}),
        "agents/b.yaml": agent_yaml("b", **{"from": "c"}),
        "agents/c.yaml": agent_yaml("c", **MODEL, **{"from": "x"}),
    }
    missing = ("agent.from_missing", "agents/c.yaml", "Recipe agent 'c' inherits from missing agent 'x'",
               "update from to reference an existing agent")
    # a and b inherit c's model, which they reach before the broken link.
    assert findings(agents) == [missing, missing, missing]


def test_longest_accepted_chain():
    assert findings(chain(128)) == []
    assert findings(chain(128, model_at=127)) == []


@pytest.mark.parametrize("count, too_deep", [(129, 1), (131, 3)])
def test_chain_past_the_depth_limit(count, too_deep):
    expected = [("agent.from_depth", f"agents/a{i + 128:03d}.yaml",
                 f"Recipe agent 'a{i:03d}' exceeds the maximum from depth of 128", "flatten the inheritance chain")
                for i in range(too_deep)]
    assert findings(chain(count)) == expected


def test_model_inherited_over_at_most_127_links():
    # a000's walk consults a000 to a127 only; a128 declares the model.
    found = findings(chain(129, model_at=128))
    assert found == [
        ("agent.from_depth", "agents/a128.yaml", "Recipe agent 'a000' exceeds the maximum from depth of 128",
         "flatten the inheritance chain"),
        model_missing("a000", "agents/a000.yaml"),
    ]


def test_cycle_of_agents_without_a_model():
    found = findings({"agents/a.yaml": agent_yaml("a", **{"from": "b"}),
                      "agents/b.yaml": agent_yaml("b", **{"from": "a"})})
    assert found == [cycle("b", "agents/b.yaml"), model_missing("a", "agents/a.yaml"),
                     cycle("a", "agents/a.yaml"), model_missing("b", "agents/b.yaml")]


# --- skills and subagents ------------------------------------------------------------

def skill(name=None, body="# skill\n", newline="\n"):
    text = body if name is None else f"---\nname: {name}\n---\n{body}"
    return text.replace("\n", newline)


def reference_findings(skills, skill_files, directories=("agents",), vrin=None):
    agent = {"agents/a.yaml": agent_yaml("a", **MODEL, skills=skills)}
    return [(c, m) for c, _, m, _ in findings(agent, files=skill_files, directories=directories, vrin=vrin)]


def skill_missing(ref):
    return ("agent.skill_missing", f"Recipe agent 'a' references missing packaged skill '{ref}'")


def test_skill_names_from_front_matter_or_directory():
    files = {
        "skills/one/SKILL.md": skill("web"),
        "skills/two/SKILL.md": skill("' web '", newline="\r\n"),
        "skills/three/SKILL.md": "---\nname: lone\n---",
        "skills/bad/SKILL.md": "---\nname: [\n---\n",
        "skills/flat/SKILL.md": "---\n---\nname: body\n",
        "skills/unread/SKILL.md": None,
        "skills/nested/SKILL.md": skill("outer"),
        "skills/nested/deep/SKILL.md": skill("inner"),
        "skills/deeper/x/y/SKILL.md": skill(),
    }
    found = reference_findings(["web", "lone", "bad", "flat", "unread", "outer", "inner", "y", "one", "web"], files)
    # A repeated reference is reported by the file and again by each lookup.
    assert found == [
        ("agent.skills_duplicate", "Agent skills must not contain duplicate entries"),
        ("agent.skill_ambiguous", "Recipe agent 'a' skill 'web' resolves to 2 packaged SKILL.md files"),
        skill_missing("inner"),
        skill_missing("one"),
        ("agent.skill_ambiguous", "Recipe agent 'a' skill 'web' resolves to 2 packaged SKILL.md files"),
    ]


def test_skill_entries_that_are_files():
    files = {"top/SKILL.md": skill(), "SKILL.md": skill(), "more/x/../SKILL.md": skill(),
             "docs/guide.md": skill("guide")}
    vrin = {"skills": ["top/SKILL.md", "SKILL.md", "more", "docs/guide.md"]}
    # The root SKILL.md and the one in a '..' directory both take the name skill.
    assert reference_findings(["top", "skill", "guide"], files, vrin=vrin) == [
        ("agent.skill_ambiguous", "Recipe agent 'a' skill 'skill' resolves to 2 packaged SKILL.md files"),
        skill_missing("guide"),
    ]


def test_subagents_may_name_any_agent_including_themselves():
    found = findings({
        "agents/a.yaml": agent_yaml("a", **MODEL, subagents=["a", "b", "ghost", "ghost"]),
        "agents/b.yaml": agent_yaml("b", **MODEL),
    })
    missing = ("agent.subagent_missing", "agents/a.yaml", "Recipe agent 'a' references missing subagent 'ghost'",
               "add the agent definition or remove the reference")
    duplicate = ("agent.subagents_duplicate", "agents/a.yaml", "Agent subagents must not contain duplicate entries",
                 "remove duplicate entries")
    assert found == [duplicate, missing, missing]


# --- effective MCP under the package policy ------------------------------------------------

def policy(*servers):
    return {"mcp": {"servers": list(servers)}}


def server(id_, include=None, exclude=None):
    tools = {}
    if include is not None:
        tools["include"] = include
    if exclude is not None:
        tools["exclude"] = exclude
    return {"id": id_, "tools": tools}


def mcp_cross(agents, vrin):
    return [(c, p, m) for c, p, m, _ in findings(agents, vrin=vrin)]


def test_servers_and_tools_against_the_policy():
    agents = {"agents/a.yaml": agent_yaml("a", **MODEL, mcp={"mode": "tools", "servers": {
        "GitHub": {"include": ["*", "read", "write"]},
        "Web Search": {"include": ["fetch"], "defer": ["fetch", "other"], "eager": ["*"]},
        "files": {"include": ["ls"]},
        "bare": {"include": ["x"]},
    }})}
    vrin = policy(server("github", include=["*"], exclude=["write"]), server("web-search", include=["fetch"]),
                  server("bare"))
    assert mcp_cross(agents, vrin) == [
        ("agent.mcp_tool_undeclared", "agents/a.yaml",
         "Recipe agent 'a' MCP tool 'bare/x' is not included by the package policy"),
        ("agent.mcp_server_undeclared", "agents/a.yaml", "Recipe agent 'a' references undeclared MCP server 'files'"),
        ("agent.mcp_tool_undeclared", "agents/a.yaml",
         "Recipe agent 'a' MCP tool 'github/write' is not included by the package policy"),
        ("agent.mcp_activation_tool_unauthorized", "agents/a.yaml",
         "Recipe agent 'a' defer selector 'web-search/other' is outside its mcp.servers authorization"),
    ]
    [*_, last] = findings(agents, vrin=vrin)
    assert last[3] == "authorize the tool under mcp.servers or remove it from defer"


def test_without_a_policy_every_server_is_undeclared():
    agents = {"agents/a.yaml": agent_yaml("a", **MODEL, mcp={"servers": {"b": {}, "a": {"eager": []}}})}
    assert findings(agents) == [
        ("agent.mcp_activation_invalid", "agents/a.yaml",
         "Recipe agent 'a' may use defer and eager only when its resolved mcp.mode is tools",
         "set mcp.mode to tools or remove defer and eager"),
        ("agent.mcp_server_undeclared", "agents/a.yaml", "Recipe agent 'a' references undeclared MCP server 'a'",
         "add the server to package.json#vrin.mcp.servers or remove it from the agent"),
        ("agent.mcp_server_undeclared", "agents/a.yaml", "Recipe agent 'a' references undeclared MCP server 'b'",
         "add the server to package.json#vrin.mcp.servers or remove it from the agent"),
    ]


def test_activation_selectors_need_the_agents_own_authorization():
    agents = {"agents/a.yaml": agent_yaml("a", **MODEL, mcp={"mode": "tools", "servers": {
        "s": {"include": ["*"], "exclude": ["x"], "defer": ["x", "y"], "eager": ["x"]},
        "t": {"eager": ["z"]},
    }})}
    assert mcp_cross(agents, policy(server("s", include=["*"]), server("t"))) == [
        ("agent.mcp_activation_tool_unauthorized", "agents/a.yaml",
         "Recipe agent 'a' defer selector 's/x' is outside its mcp.servers authorization"),
        ("agent.mcp_activation_tool_unauthorized", "agents/a.yaml",
         "Recipe agent 'a' eager selector 's/x' is outside its mcp.servers authorization"),
        ("agent.mcp_activation_tool_unauthorized", "agents/a.yaml",
         "Recipe agent 'a' eager selector 't/z' is outside its mcp.servers authorization"),
    ]


def test_mcp_is_inherited_whole_and_replaced_whole():
    agents = {
        "agents/base.yaml": agent_yaml("base", **MODEL, mcp={"servers": {"gone": {"include": ["t"]}}}),
        "agents/child.yaml": agent_yaml("child", **{"from": "base"}),
        "agents/own.yaml": agent_yaml("own", **{"from": "base"}, mcp=[]),
    }
    undeclared = "references undeclared MCP server 'gone'"
    # own's mcp that is no mapping is its own, empty selection: nothing inherited.
    assert mcp_cross(agents, None) == [
        ("agent.mcp_invalid", "agents/own.yaml", "Agent mcp must be an object"),
        ("agent.mcp_server_undeclared", "agents/base.yaml", f"Recipe agent 'base' {undeclared}"),
        ("agent.mcp_server_undeclared", "agents/child.yaml", f"Recipe agent 'child' {undeclared}"),
    ]


def test_children_share_their_ancestors_mcp_findings_under_their_own_names():
    # The parent's findings come again for each child, named after the child;
    # a cli parent's activation selectors are dropped for its children too.
    agents = {
        "agents/base.yaml": agent_yaml("base", **MODEL, mcp={"servers": {"web": {"include": ["a", "b"],
                                                                               "eager": ["c"]}}}),
        "agents/c1.yaml": agent_yaml("c1", **{"from": "base"}),
        "agents/c2.yaml": agent_yaml("c2", **{"from": "c1"}),
        "agents/cli.yaml": agent_yaml("cli", **MODEL, mcp={"mode": "cli", "servers": {"web": {"defer": ["z"]}}}),
        "agents/d.yaml": agent_yaml("d", **{"from": "cli"}),
    }
    vrin = policy(server("web", include=["a"]))
    expected = []
    for name in ("base", "c1", "c2"):
        expected += [
            ("agent.mcp_activation_invalid", f"agents/{name}.yaml",
             f"Recipe agent '{name}' may use defer and eager only when its resolved mcp.mode is tools"),
            ("agent.mcp_tool_undeclared", f"agents/{name}.yaml",
             f"Recipe agent '{name}' MCP tool 'web/b' is not included by the package policy"),
            ("agent.mcp_activation_tool_unauthorized", f"agents/{name}.yaml",
             f"Recipe agent '{name}' eager selector 'web/c' is outside its mcp.servers authorization"),
        ]
    cli_file = ("agent.mcp_activation_invalid", "agents/cli.yaml",
                "Agent mcp server 'web' defer is only valid when mcp.mode is tools")
    assert mcp_cross(agents, vrin) == [cli_file] + expected


def test_nested_skills_entries_find_each_skill_file_once():
    files = {"kit/a/SKILL.md": skill("one"), "kit/b/c/SKILL.md": skill("two"), "kit/b/c/d/SKILL.md": skill("two")}
    vrin = {"skills": ["kit/b/c", "kit", "kit/b", "kit/a/SKILL.md"]}
    # kit/b/c/d lies below a directory that holds SKILL.md, so it is never taken.
    assert reference_findings(["one", "two"], files, vrin=vrin) == []
