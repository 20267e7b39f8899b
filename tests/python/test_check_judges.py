"""Judge files inside a Recipe: every problem is a diagnostic, file by file."""

from __future__ import annotations

import json

import pytest
from conftest import snapshot_json
from judge_fixtures import REMOVE, judge_yaml

from orvane_recipe_check import _native


def check(files, directories=()) -> dict:
    return json.loads(_native.check_recipe_files_json(snapshot_json(files, directories)))


def judge_findings(files) -> list[dict]:
    """The judge diagnostics of a snapshot without package.json (the judge
    files are checked all the same)."""
    return [d for d in check(files)["diagnostics"] if d["code"].startswith("judge.")]


def triples(findings) -> list[tuple]:
    return [(d["code"], d["message"], d.get("help")) for d in findings]


def one_file(content) -> list[tuple]:
    findings = judge_findings({"judges/j.yaml": content})
    assert all(d["path"] == "judges/j.yaml" and "span" not in d for d in findings)
    return triples(findings)


# --- which files are judge files ------------------------------------------------


def test_only_yaml_files_directly_inside_judges_are_judge_files():
    report = check({
        "judges/a.yaml": judge_yaml(name="a"),
        "judges/b.yml": judge_yaml(name="b"),
        "judges/sub/c.yaml": "not: [valid",
        "judges/README.md": "# judges",
        "judges/.yaml": "x",
        "judges/d.YAML": "x",
        "other/e.yaml": "x",
    })
    assert report["resources"] == {"judges": 2}
    assert [d["code"] for d in report["diagnostics"]] == ["package.manifest_missing"]


def test_no_judge_files_give_no_judges_count():
    report = check({"judges/README.md": "x"}, directories=["judges"])
    assert "resources" not in report


def test_unread_and_broken_files_still_count():
    report = check({"judges/a.yaml": None, "judges/b.yaml": "", "judges/c.yaml": "a: ["})
    assert report["resources"] == {"judges": 3}
    assert [(d["code"], d["path"]) for d in report["diagnostics"][1:]] == [
        ("judge.unreadable", "judges/a.yaml"),
        ("judge.invalid", "judges/b.yaml"),
        ("judge.yaml_malformed", "judges/c.yaml"),
    ]


# --- reading a file ------------------------------------------------------------


def test_unreadable_file():
    assert one_file(None) == [
        ("judge.unreadable", "Judge YAML content was not provided", "supply judge YAML content to the validator"),
    ]


@pytest.mark.parametrize(
    ("content", "line", "column"),
    [
        ("name: a\nllm: [\n", 3, 1),
        ("a:\n  b: .inf\n", 2, 6),
        ("a: b\n---\nc: d\n", 2, 1),
        # the words line and column inside the failure's own message
        ("a: 1\n'line 9 column 9': 1\n'line 9 column 9': 2\n", 3, 1),
        ("- line 12 column 3\n- [", 2, 4),
        ('x: "\\q line 4 column 4"\n', 1, 5),
    ],
)
def test_yaml_failure_carries_the_reader_text_and_its_span(content, line, column):
    [finding] = judge_findings({"judges/j.yaml": content})
    assert finding["code"] == "judge.yaml_malformed"
    assert finding["help"] == "fix the YAML syntax"
    assert finding["message"].startswith(f"Judge file is not valid YAML: error: line {line} column {column}: ")
    assert finding["span"] == {"line": line, "column": column}


@pytest.mark.parametrize("content", ["", "# only a comment\n", "- a\n", "just text", "42", "~"])
def test_a_value_that_is_no_mapping(content):
    assert one_file(content) == [
        ("judge.invalid", "Judge file must contain a YAML mapping", "make the top-level YAML value a mapping"),
    ]


def test_an_empty_mapping_lacks_name_instructions_and_llm():
    assert [code for code, _, _ in one_file("{}")] == [
        "judge.name_missing", "judge.instructions_missing", "judge.llm_missing",
    ]


# --- one finding per row -----------------------------------------------------------

NAME_NOT_STRING = ("judge.name_invalid", "Judge name must be a non-empty string", "set name to a unique string value")
NAME_FORM = ("judge.name_invalid", "Judge name must use lowercase kebab-case",
             "use lowercase ASCII letters, digits, and single hyphens")
PROVIDER = ("judge.llm.provider_invalid", "Judge llm.provider must be a lowercase provider slug",
            "use 1-64 lowercase ASCII letters, digits, or hyphens, or omit it for openai")
MODEL_MISSING = ("judge.llm.model_missing", "Judge llm.model is required",
                 "set llm.model to the provider's model identifier")
MODEL = ("judge.llm.model_invalid", "Judge llm.model must be a non-empty string without surrounding whitespace",
         "set llm.model to a model identifier containing at most 255 bytes")
TEMPERATURE = ("judge.llm.request.temperature_invalid", "Judge llm.request.temperature must be a number between 0 and 2",
               "remove the override for the default 0, or use a value from 0 through 2")
MAX_TOKENS = ("judge.llm.request.max_tokens_invalid",
              "Judge llm.request.max_tokens must be an integer between 1 and 131072",
              "choose a bounded maximum output token count")
EFFORT = ("judge.llm.request.reasoning_effort_invalid", "Judge llm.request.reasoning_effort must be a lowercase slug",
          "use 1-64 lowercase ASCII letters or hyphens")
TIMEOUT = ("judge.llm.transport.timeout_ms_invalid",
           "Judge llm.transport.timeout_ms must be an integer between 1 and 600000",
           "use a timeout from 1 ms through 10 minutes")
RETRIES = ("judge.llm.transport.max_retries_invalid",
           "Judge llm.transport.max_retries must be an integer between 0 and 10", "use at most 10 transport retries")
DELAY = ("judge.llm.transport.max_retry_delay_ms_invalid",
         "Judge llm.transport.max_retry_delay_ms must be an integer between 0 and 60000",
         "use a retry delay cap no greater than 60 seconds")
URL_A = ("judge.llm.local.base_url_invalid", "Judge llm.local.base_url must be an HTTP(S) URL with a host",
         "set an OpenAI-compatible endpoint URL")
URL_B = ("judge.llm.local.base_url_invalid", "Judge llm.local.base_url is not a valid URL",
         "set an absolute HTTP(S) URL with a host")
URL_C = ("judge.llm.local.base_url_invalid",
         "Judge llm.local.base_url must use HTTP(S), contain no credentials/query/fragment, and use HTTPS outside "
         "localhost", "use an HTTPS OpenAI-compatible endpoint or an HTTP loopback URL")
KEY_ENV = ("judge.llm.local.api_key_env_invalid", "Judge llm.local.api_key_env must be an environment variable name",
           "use ASCII letters, digits, and underscores, starting with a letter or underscore")


@pytest.mark.parametrize(
    ("changes", "expected"),
    [
        # top level
        ({"kind": "x"}, ("judge.unknown_field", "judge definition contains unknown field 'kind'",
                         "supported fields: description, instructions, judge, llm, name, on")),
        ({"judge": None}, ("judge.name_conflict", "Judge definition cannot declare both name and legacy judge",
                           "keep `name:` and remove the deprecated `judge:` field")),
        ({"name": REMOVE}, ("judge.name_missing", "Judge definition must declare a non-empty judge name",
                            "add `name: <unique-name>`")),
        ({"name": None}, ("judge.name_missing", "Judge definition must declare a non-empty judge name",
                          "add `name: <unique-name>`")),
        ({"name": 5}, NAME_NOT_STRING),
        ({"name": ["a"]}, NAME_NOT_STRING),
        ({"name": " \t"}, ("judge.name_invalid", "Judge name must be a non-empty string",
                           "set name to a unique value containing at most 255 characters")),
        ({"name": "a" * 256}, ("judge.name_invalid", "Judge name must contain at most 255 characters",
                               "shorten the judge name")),
        ({"name": " grader"}, NAME_FORM),
        ({"name": "Grader"}, NAME_FORM),
        ({"name": "a--b"}, NAME_FORM),
        ({"description": 1}, ("judge.description_invalid", "Judge description must be a string",
                              "remove description or provide a string")),
        ({"description": "\u00e9" * 2001}, ("judge.description_invalid",
                                       "Judge description must contain at most 2000 characters",
                                       "shorten the optional description")),
        ({"instructions": REMOVE}, ("judge.instructions_missing", "Judge definition must declare non-empty instructions",
                                    "add the grading rubric under `instructions`")),
        ({"instructions": None}, ("judge.instructions_missing", "Judge definition must declare non-empty instructions",
                                  "add the grading rubric under `instructions`")),
        ({"instructions": "  \n"}, ("judge.instructions_invalid", "Judge instructions must be non-empty",
                                    "write the grading rubric under `instructions`")),
        ({"instructions": ["a"]}, ("judge.instructions_invalid", "Judge instructions must be a non-empty string",
                                   "use a YAML string or block scalar for the grading rubric")),
        # gate
        ({"on": {"event": "message"}}, ("judge.on_invalid", "Judge on must be a list of event matchers",
                                        "use entries shaped as `{ event: message|tool|feedback, match: {...} }`")),
        ({"on": "message"}, ("judge.on_invalid", "Judge on must be a list of event matchers",
                             "use entries shaped as `{ event: message|tool|feedback, match: {...} }`")),
        ({"on": [{"event": "tool"}, "tool"]}, ("judge.on.matcher_invalid",
                                               "Judge on[1] must be a mapping with event and optional match",
                                               "replace the entry with an event matcher mapping")),
        ({"on": [{"event": "tool", "when": 1}]}, ("judge.on.matcher_unknown_field",
                                                  "judge on[0] contains unknown field 'when'",
                                                  "supported fields: event, match")),
        ({"on": [{"match": {"a": 1}}]}, ("judge.on.event_invalid",
                                         "Judge on[0] must declare event as message, tool, or feedback",
                                         "add a supported event kind")),
        ({"on": [{"event": 1}]}, ("judge.on.event_invalid",
                                  "Judge on[0] must declare event as message, tool, or feedback",
                                  "add a supported event kind")),
        ({"on": [{"event": "Message"}]}, ("judge.on.event_invalid", "Judge on[0] uses unsupported event kind 'Message'",
                                          "use message, tool, or feedback")),
        ({"on": [{"event": "tool", "match": None}]}, ("judge.on.match_invalid",
                                                      "Judge on[0].match must be a mapping of field paths to values",
                                                      "remove match to match every event of this kind, or provide a "
                                                      "mapping")),
        ({"on": [{"event": "tool", "match": {"": 1}}]}, ("judge.on.match_field_invalid",
                                                         "Judge on[0].match contains an empty field path",
                                                         "use a non-empty field or dotted field path")),
        ({"on": [{"event": "tool", "match": {"a.b.pattern_id": 1}}]}, (
            "judge.on.match_field_prohibited",
            "Judge on[0].match field 'a.b.pattern_id' is platform-owned and cannot be authored",
            "gate on normalized conversation content instead")),
        # llm
        ({"llm": REMOVE}, ("judge.llm_missing", "Judge definition must declare llm.model",
                           "add `llm:` with a non-empty `model`")),
        ({"llm": None}, ("judge.llm_invalid", "Judge llm must be a mapping",
                         "declare provider/model and optional request, transport, and local mappings")),
        ({"llm": "gpt"}, ("judge.llm_invalid", "Judge llm must be a mapping",
                          "declare provider/model and optional request, transport, and local mappings")),
        ({"llm": {}}, MODEL_MISSING),
        ({"llm_top_p": 1}, ("judge.llm.unknown_field", "judge llm contains unknown field 'top_p'",
                            "supported fields: local, model, provider, request, transport")),
        ({"llm_provider": None}, PROVIDER),
        ({"llm_provider": " openai"}, PROVIDER),
        ({"llm_provider": "p" * 65}, PROVIDER),
        ({"llm_model": None}, MODEL_MISSING),
        ({"llm_model": " m"}, MODEL),
        ({"llm_model": "m" * 256}, MODEL),
        ({"llm_model": 4}, MODEL),
        ({"llm_request": None}, ("judge.llm.request_invalid", "Judge llm.request must be a mapping",
                                 "declare only temperature, max_tokens, and reasoning_effort overrides")),
        ({"llm_request": {"seed": 1}}, ("judge.llm.request.unknown_field",
                                        "judge llm.request contains unknown field 'seed'",
                                        "supported fields: max_tokens, reasoning_effort, temperature")),
        ({"llm_request": {"temperature": None}}, TEMPERATURE),
        ({"llm_request": {"temperature": 2.5}}, TEMPERATURE),
        ({"llm_request": {"temperature": -1}}, TEMPERATURE),
        ({"llm_request": {"temperature": "1"}}, TEMPERATURE),
        ({"llm_request": {"max_tokens": 5.0}}, MAX_TOKENS),
        ({"llm_request": {"max_tokens": -1}}, MAX_TOKENS),
        ({"llm_request": {"max_tokens": "5"}}, MAX_TOKENS),
        ({"llm_request": {"max_tokens": 0}}, MAX_TOKENS),
        ({"llm_request": {"max_tokens": 131073}}, MAX_TOKENS),
        ({"llm_request": {"reasoning_effort": "v2"}}, EFFORT),
        ({"llm_request": {"reasoning_effort": ""}}, EFFORT),
        ({"llm_transport": []}, ("judge.llm.transport_invalid", "Judge llm.transport must be a mapping",
                                 "declare timeout_ms, max_retries, and/or max_retry_delay_ms")),
        ({"llm_transport": {"retries": 1}}, ("judge.llm.transport.unknown_field",
                                             "judge llm.transport contains unknown field 'retries'",
                                             "supported fields: max_retries, max_retry_delay_ms, timeout_ms")),
        ({"llm_transport": {"timeout_ms": None}}, TIMEOUT),
        ({"llm_transport": {"timeout_ms": 0}}, TIMEOUT),
        ({"llm_transport": {"max_retries": None}}, RETRIES),
        ({"llm_transport": {"max_retries": 11}}, RETRIES),
        ({"llm_transport": {"max_retry_delay_ms": 60001}}, DELAY),
        ({"llm_transport": {"max_retry_delay_ms": 1.5}}, DELAY),
        ({"llm_local": "http://localhost"}, ("judge.llm.local_invalid", "Judge llm.local must be a mapping",
                                             "declare base_url and api_key_env, or omit local")),
        ({"llm_local": {"base_url": "https://x.example", "api_key_env": "K", "key": "s"}}, (
            "judge.llm.local.unknown_field", "judge llm.local contains unknown field 'key'",
            "supported fields: api_key_env, base_url")),
        ({"llm_local": {"base_url": 5, "api_key_env": "K"}}, URL_A),
        ({"llm_local": {"base_url": "no scheme here", "api_key_env": "K"}}, URL_B),
        ({"llm_local": {"base_url": "ftp://x.example", "api_key_env": "K"}}, URL_C),
        ({"llm_local": {"base_url": "http://127.0.0.2:80", "api_key_env": "K"}}, URL_C),
        ({"llm_local": {"base_url": "https://user@x.example", "api_key_env": "K"}}, URL_C),
        ({"llm_local": {"base_url": "https://:pw@x.example", "api_key_env": "K"}}, URL_C),
        ({"llm_local": {"base_url": "https://x.example/v1?", "api_key_env": "K"}}, URL_C),
        ({"llm_local": {"base_url": "https://x.example/v1#", "api_key_env": "K"}}, URL_C),
        ({"llm_local": {"base_url": "https://x.example", "api_key_env": None}}, KEY_ENV),
        ({"llm_local": {"base_url": "https://x.example", "api_key_env": "9KEY"}}, KEY_ENV),
        ({"llm_local": {"base_url": "https://x.example", "api_key_env": "A-B"}}, KEY_ENV),
        ({"llm_local": {"base_url": "https://x.example", "api_key_env": ""}}, KEY_ENV),
    ],
)
def test_single_findings(changes, expected):
    assert one_file(judge_yaml(**changes)) == [expected]


@pytest.mark.parametrize(
    "changes",
    [
        {"judge": "grader", "name": REMOVE},
        {"description": None, "on": None},
        {"description": "\u00e9" * 2000, "name": "a" * 255},
        {"on": {}},
        {"on": []},
        {"on": [{"event": "feedback", "match": {"a.environment": 1, "pattern_id.x": 2, "my_pattern_id": 3}}]},
        {"llm_provider": "p" * 64, "llm_model": "m" * 255},
        {"llm_request": {"temperature": 2, "max_tokens": None, "reasoning_effort": None}},
        {"llm_request": {"temperature": -0.0, "max_tokens": 131072, "reasoning_effort": "very-high"}},
        {"llm_transport": {"timeout_ms": 600000, "max_retries": 0, "max_retry_delay_ms": 60000}},
        {"llm_local": None},
        {"llm_local": {"base_url": "http://LocalHost:8080/v1/chat", "api_key_env": "_Key_9"}},
        {"llm_local": {"base_url": "http://127.0.0.1", "api_key_env": "K"}},
        {"llm_local": {"base_url": "http://0x7f.0.0.1", "api_key_env": "K"}},
        {"llm_local": {"base_url": "http://[::1]:1234", "api_key_env": "K"}},
    ],
)
def test_valid_judges_give_nothing(changes):
    assert one_file(judge_yaml(**changes)) == []


def test_values_as_yaml_reads_them():
    # Plain scalars keep their kinds: `y` is a boolean, 0x10 an integer, 1e1 a float.
    content = "name: a\ninstructions: y\nllm:\n  model: m\n  request: {max_tokens: 0x10, temperature: 1e0}\n"
    assert [code for code, _, _ in one_file(content)] == ["judge.instructions_invalid"]
    content = "name: a\ninstructions: x\nllm: {model: m, transport: {timeout_ms: 1e3}}\n"
    assert one_file(content) == [TIMEOUT]


def test_empty_local_lacks_both_fields():
    assert one_file(judge_yaml(llm_local={})) == [URL_A, KEY_ENV]


# --- order of the findings of one file ---------------------------------------


def test_findings_follow_the_order_of_the_checks():
    content = json.dumps({
        "zeta": 1, "alpha": 2, "name": "Bad", "description": [], "instructions": " ",
        "on": [{"match": {"environment": "/a/q"}, "extra": 1, "event": "chat"}],
        "llm": {"x": 1, "provider": "P", "model": " m", "request": {"temperature": 3, "max_tokens": 0},
                "transport": {"timeout_ms": 0, "max_retries": 99},
                "local": {"base_url": "http://example.com", "api_key_env": "1"}},
    })
    assert [(code, message) for code, message, _ in one_file(content)] == [
        ("judge.unknown_field", "judge definition contains unknown field 'alpha'"),
        ("judge.unknown_field", "judge definition contains unknown field 'zeta'"),
        ("judge.name_invalid", "Judge name must use lowercase kebab-case"),
        ("judge.description_invalid", "Judge description must be a string"),
        ("judge.instructions_invalid", "Judge instructions must be non-empty"),
        ("judge.on.matcher_unknown_field", "judge on[0] contains unknown field 'extra'"),
        ("judge.on.event_invalid", "Judge on[0] uses unsupported event kind 'chat'"),
        ("judge.on.match_field_prohibited", "Judge on[0].match field 'environment' is platform-owned and cannot be "
         "authored"),
        ("judge.on.regex_invalid", "Judge on[0].match.environment uses unsupported regex flags in '/a/q'; supported "
         "flags are i, m, s, and u"),
        ("judge.llm.unknown_field", "judge llm contains unknown field 'x'"),
        ("judge.llm.provider_invalid", PROVIDER[1]),
        ("judge.llm.model_invalid", MODEL[1]),
        ("judge.llm.request.temperature_invalid", TEMPERATURE[1]),
        ("judge.llm.request.max_tokens_invalid", MAX_TOKENS[1]),
        ("judge.llm.transport.timeout_ms_invalid", TIMEOUT[1]),
        ("judge.llm.transport.max_retries_invalid", RETRIES[1]),
        ("judge.llm.local.base_url_invalid", URL_C[1]),
        ("judge.llm.local.api_key_env_invalid", KEY_ENV[1]),
    ]


# --- regular-expression literals ---------------------------------------------------

FLAGS_HELP = "use unique regex flags from i, m, s, and u"


def match_findings(value) -> list[tuple]:
    return one_file(judge_yaml(on=[{"event": "tool"}, {"event": "message", "match": {"body.text": value}}]))


@pytest.mark.parametrize("value", ["/abc/", "/abc/iu", "/a/b/imsu", "//", "/", "/abc", "abc/", "", 5, None,
                                   {"k": "/(/"}])
def test_match_values_that_pass(value):
    assert match_findings(value) == []


def test_flags_are_tested_before_duplicates_and_compiling():
    assert match_findings(["/a/gg", "/(/ii", "/(/x"]) == [
        ("judge.on.regex_invalid",
         "Judge on[1].match.body.text uses unsupported regex flags in '/a/gg'; supported flags are i, m, s, and u",
         FLAGS_HELP),
        ("judge.on.regex_invalid", "Judge on[1].match.body.text uses duplicate regex flag in '/(/ii'", FLAGS_HELP),
        ("judge.on.regex_invalid",
         "Judge on[1].match.body.text uses unsupported regex flags in '/(/x'; supported flags are i, m, s, and u",
         FLAGS_HELP),
    ]


def test_a_pattern_that_does_not_compile():
    [(code, message, help_text)] = match_findings([["ok", ["/(?<=a)b/i"]]])
    assert code == "judge.on.regex_invalid"
    assert message.startswith("Judge on[1].match.body.text contains invalid regex '/(?<=a)b/i': regex parse error:\n")
    assert "RE2" in help_text and not help_text.endswith(".")


# --- names across files ------------------------------------------------------------


def test_repeated_names_point_at_the_first_file():
    findings = judge_findings({
        "judges/c.yaml": judge_yaml(),
        "judges/a.yaml": judge_yaml(),
        "judges/b.yaml": judge_yaml(),
        "judges/d.yaml": judge_yaml(judge="grader"),  # a name conflict takes no part
        "judges/e.yaml": judge_yaml(name="Grader"),
        "judges/f.yaml": judge_yaml(name=REMOVE, judge="grader"),
    })
    duplicate = ("judge.name_duplicate", "Judge name 'grader' is already declared in judges/a.yaml",
                 "give every judge in the recipe a unique name")
    assert [(d["path"], d["code"]) for d in findings] == [
        ("judges/d.yaml", "judge.name_conflict"),
        ("judges/e.yaml", "judge.name_invalid"),
        ("judges/b.yaml", "judge.name_duplicate"),
        ("judges/c.yaml", "judge.name_duplicate"),
        ("judges/f.yaml", "judge.name_duplicate"),
    ]
    assert triples(findings[2:]) == [duplicate] * 3


def test_judges_are_checked_after_the_rest_of_a_recipe():
    package = json.dumps({"name": "r", "vrin": {}})
    report = check({"package.json": package, "judges/a.yaml": "{}"})
    codes = [d["code"] for d in report["diagnostics"]]
    first_judge = codes.index("judge.name_missing")
    assert all(code.startswith("judge.") for code in codes[first_judge:])
    assert report["resources"]["judges"] == 1
