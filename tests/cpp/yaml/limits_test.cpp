// Every limit of the reading settings, each at its edge: the last count that
// passes and the first that fails with its message. Then hostile inputs that
// must end quickly with a limit's failure or a value.

#include <gtest/gtest.h>

#include <string>

#include "json/writer.h"
#include "yaml/parser.h"
#include "yaml/reader.h"

namespace {

const yaml::YamlParseOptions kOptions = yaml::default_yaml_options();

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// The failure message of reading `text`, or "" when it reads.
std::string failure(std::string_view text) {
  auto r = yaml::read_yaml_value(text, kOptions);
  return r ? "" : r.error().message;
}

std::string json_text(const json::JsonValue& v) {
  std::string out;
  json::write_json(out, v);
  return out;
}

std::string nested_flow(std::size_t depth) { return repeat("[", depth) + repeat("]", depth); }

TEST(YamlLimits, ParserNesting) {
  // The composer's depth limit (64) stops the read first below 255 levels.
  EXPECT_EQ(failure(nested_flow(254)), "budget breached: nesting_depth_limit of 64 exceeded (65 nested collections)");
  EXPECT_EQ(failure(nested_flow(255)), "recursion limit exceeded");
  // Block collections count too.
  std::string block;
  for (int i = 0; i < 255; ++i) block += std::string(static_cast<std::size_t>(i), ' ') + "a:\n";
  EXPECT_EQ(failure(block), "recursion limit exceeded");
  yaml::detail::EventStream stream;
  EXPECT_TRUE(yaml::detail::parse_events(nested_flow(254), kOptions, stream).has_value());
}

TEST(YamlLimits, NestingDepthWhileBuilding) {
  EXPECT_EQ(failure(nested_flow(64)), "");
  EXPECT_EQ(failure(nested_flow(65)), "budget breached: nesting_depth_limit of 64 exceeded (65 nested collections)");
  // Aliases count with the depth they are replayed at.
  std::string text = "a: &x " + nested_flow(61) + "\nb: [[[*x]]]\n";
  EXPECT_EQ(failure(text), "budget breached: nesting_depth_limit of 64 exceeded (65 nested collections)");
}

TEST(YamlLimits, CommentRun) {
  const std::string pass = "a:\n" + repeat("  # note\n", 32) + "  b: 1\n";
  const std::string fail = "a:\n" + repeat("  # note\n", 33) + "  b: 1\n";
  EXPECT_EQ(failure(pass), "");
  EXPECT_EQ(failure(fail), "too many consecutive comments before resolving collection entry");
  auto r = yaml::read_yaml_value(fail, kOptions);
  ASSERT_TRUE(r.error().mark);
  EXPECT_EQ(r.error().mark->line, 34u);  // the 33rd comment
  EXPECT_EQ(failure("- a\n" + repeat("# x\n", 33) + "- b\n"),
            "too many consecutive comments before resolving collection entry");
  EXPECT_EQ(failure("[a,\n" + repeat("# x\n", 33) + "b]\n"),
            "too many consecutive comments before resolving collection entry");
  // Outside any collection comments are not counted.
  EXPECT_EQ(failure(repeat("# header\n", 100) + "a: 1\n"), "");
}

TEST(YamlLimits, ImplicitKeySpan) {
  EXPECT_EQ(failure("a: 1\n" + repeat("k", 1024) + ": v\n"), "");
  EXPECT_EQ(failure("a: 1\n" + repeat("k", 1025) + ": v\n"), "simple key expected ':'");
  // Where no key is required the long candidate is a plain scalar, and its ':' is misplaced.
  EXPECT_EQ(failure(repeat("k", 1025) + ": v\n"), "mapping values are not allowed in this context");
  // Keys of flow mappings may run over lines; the span counts characters
  // across them: 510 'k', the line break, a space and 512 U+00E9 make 1024.
  const std::string e512 = repeat("\xc3\xa9", 512);
  EXPECT_EQ(failure("{ " + repeat("k", 510) + "\n " + e512 + ": v}"), "");
  EXPECT_EQ(failure("{ " + repeat("k", 510) + "\n " + e512 + "\xc3\xa9: v}"), "simple key is no longer valid");
}

TEST(YamlLimits, AliasReplay) {
  // 1000 aliases of a 1002-event sequence replay 1002000 events; 100 anchors
  // keep the alias ratio at 10.
  std::string text = "a: &a [" + repeat("x, ", 999) + "x]\n";
  for (int i = 0; i < 99; ++i) {
    const std::string n = std::to_string(i);
    text.append("k").append(n).append(": &k").append(n).append(" v\n");
  }
  text += "b: [" + repeat("*a, ", 999) + "*a]\n";
  EXPECT_EQ(failure(text), "alias replay limit exceeded: total_replayed_events=1000001 > 1000000");

  // Aliases replayed inside one another: each level holds the previous one.
  // Every level is a collection too, so with the defaults the depth limit of
  // the value comes first; a lower replay depth shows the replay's own failure.
  std::string deep = "l0: &l0 x\n";
  for (int i = 1; i <= 4; ++i) {
    deep += "l" + std::to_string(i) + ": &l" + std::to_string(i) + " [*l" + std::to_string(i - 1) + "]\n";
  }
  yaml::YamlParseOptions shallow = kOptions;
  shallow.replay_depth_limit = 3;
  auto r = yaml::read_yaml_value(deep, shallow);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message, "alias replay stack depth exceeded: depth=4 > 3");
  EXPECT_EQ(failure(deep), "");
  // An alias inside its own anchored node can only be replayed until the depth limit.
  EXPECT_EQ(failure("a: &a [*a]\n"), "budget breached: nesting_depth_limit of 64 exceeded (65 nested collections)");
}

TEST(YamlLimits, AliasRatio) {
  std::string pass = "a: &a x\nb: &b y\nl: [" + repeat("*a, ", 19) + "*b]\n";  // 20 aliases, 2 anchors
  EXPECT_EQ(failure(pass), "");
  std::string fail = "a: &a x\nl: [" + repeat("*a, ", 99) + "*a]\n";  // 100 aliases, 1 anchor
  EXPECT_EQ(failure(fail),
            "budget breached: alias_ratio_factor of 10 aliases per anchor exceeded (100 aliases for 1 anchors)");
  std::string under = "a: &a x\nl: [" + repeat("*a, ", 98) + "*a]\n";  // 99 aliases: the test does not apply
  EXPECT_EQ(failure(under), "");
}

// Replaying an alias copies the scalar text and tags of its anchored node,
// and the copies count toward the byte budgets with the text itself. The
// breach is placed at the alias of the text whose replay passed the budget,
// and the value road and the node road (the typed readers' road) fail alike.
TEST(YamlLimits, ReplayedBytes) {
  using Mark = yaml::Mark;
  using Limit = std::uint64_t yaml::YamlParseOptions::*;
  const Limit scalar = &yaml::YamlParseOptions::scalar_byte_limit;
  const Limit tag = &yaml::YamlParseOptions::tag_byte_limit;
  struct Row {
    const char* text;
    Limit limit;
    std::uint64_t total;  // bytes of the text plus those replayed
    Mark at;              // where the breach of total - 1 is placed
  };
  const Row rows[] = {
      // a, abcd, b; the alias copies abcd again.
      {"a: &a abcd\nb: *a\n", scalar, 10, Mark{2, 4}},
      // Keys replayed count too: key, v and the copy of key.
      {"- &k key\n- {*k : v}\n", scalar, 7, Mark{2, 4}},
      // Collections copy every scalar inside; the second alias passes.
      {"a: &a [xy, z]\nb: [*a, *a]\n", scalar, 11, Mark{2, 9}},
      // Aliases inside a replayed node: the breach is at the outer alias.
      {"a: &a x\nb: &b [*a, *a]\nc: *b\n", scalar, 8, Mark{3, 4}},
      // Tags of collections and scalars: !x and !y, then their copies.
      {"a: &a !x [!y b]\nc: *a\n", tag, 8, Mark{2, 4}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    yaml::YamlParseOptions options = kOptions;
    options.*row.limit = row.total;
    EXPECT_TRUE(yaml::read_yaml_value(row.text, options).has_value());
    EXPECT_TRUE(yaml::read_yaml_document(row.text, options).has_value());
    options.*row.limit = row.total - 1;
    const std::string counted = row.limit == scalar ? "scalar" : "tag";
    const std::string message = "budget breached: " + counted + "_byte_limit of " + std::to_string(row.total - 1) +
                                " exceeded (" + std::to_string(row.total) + " " + counted + " bytes)";
    auto value = yaml::read_yaml_value(row.text, options);
    auto document = yaml::read_yaml_document(row.text, options);
    ASSERT_FALSE(value.has_value());
    ASSERT_FALSE(document.has_value());
    for (const yaml::Error* e : {&value.error(), &document.error()}) {
      EXPECT_EQ(e->message, message);
      ASSERT_TRUE(e->mark);
      EXPECT_EQ(e->mark->line, row.at.line);
      EXPECT_EQ(e->mark->column, row.at.column);
    }
  }
}

// The counting limits of the read budget, checked with lowered settings so
// that the texts stay small; the defaults are the same code with other values.
TEST(YamlLimits, BudgetCounts) {
  struct Row {
    const char* name;
    std::uint64_t yaml::YamlParseOptions::* limit;
    std::uint64_t value;
    std::string pass;
    std::string fail;
    std::string message;
  };
  const Row rows[] = {
      {"events", &yaml::YamlParseOptions::event_limit, 9, "[a, b, c]", "[a, b, c, d]",
       "budget breached: event_limit of 9 exceeded (10 events)"},
      {"nodes", &yaml::YamlParseOptions::node_limit, 4, "[a, b, c]", "[a, b, c, d]",
       "budget breached: node_limit of 4 exceeded (5 nodes)"},
      {"anchors", &yaml::YamlParseOptions::anchor_limit, 2, "[&a x, &b y]", "[&a x, &b y, &c z]",
       "budget breached: anchor_limit of 2 exceeded (3 anchors)"},
      {"aliases", &yaml::YamlParseOptions::alias_limit, 2, "[&a x, *a, *a]", "[&a x, *a, *a, *a]",
       "budget breached: alias_limit of 2 exceeded (3 aliases)"},
      {"documents", &yaml::YamlParseOptions::document_limit, 1, "a", "a\n--- b\n--- c\n",
       "budget breached: document_limit of 1 exceeded (2 documents)"},
      {"scalar bytes", &yaml::YamlParseOptions::scalar_byte_limit, 6, "[abc, def]", "[abc, defg]",
       "budget breached: scalar_byte_limit of 6 exceeded (7 scalar bytes)"},
      {"comment bytes", &yaml::YamlParseOptions::comment_byte_limit, 8, "a # 123456\n", "a # 1234567\n",
       "budget breached: comment_byte_limit of 8 exceeded (9 comment bytes)"},
      // Resolved tags: "tag:yaml.org,2002:str" is 21 bytes.
      {"tag bytes", &yaml::YamlParseOptions::tag_byte_limit, 42, "[!!str a, !!str b]", "[!!str a, !!str b, !!str c]",
       "budget breached: tag_byte_limit of 42 exceeded (63 tag bytes)"},
      {"merge keys", &yaml::YamlParseOptions::merge_key_limit, 1, "- <<: {a: 1}\n", "- <<: {a: 1}\n- <<: {b: 1}\n",
       "budget breached: merge_key_limit of 1 exceeded (2 merge keys)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    yaml::YamlParseOptions options = kOptions;
    options.*row.limit = row.value;
    EXPECT_TRUE(yaml::read_yaml_value(row.pass, options).has_value());
    auto r = yaml::read_yaml_value(row.fail, options);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, row.message);
  }
}

TEST(YamlLimits, DocumentLimitWithDefaults) {
  EXPECT_EQ(failure(repeat("--- a\n", 1025)), "budget breached: document_limit of 1024 exceeded (1025 documents)");
  EXPECT_EQ(failure(repeat("--- a\n", 1024)).rfind("multiple YAML documents detected; ", 0), 0u);
}

TEST(YamlLimits, WithoutLimitsNothingIsCounted) {
  yaml::YamlParseOptions options = kOptions;
  options.limits_present = false;
  options.event_limit = 1;
  EXPECT_TRUE(yaml::read_yaml_value(nested_flow(100), options).has_value());
}

// With limits_present off every counted limit is lifted, however low it was
// set, on every entry point; the span of an implicit key stays what YAML
// allows, and the anchor expansion limit stays as given.
TEST(YamlLimits, WithoutLimitsEveryLimitIsLifted) {
  const std::string text =
      "a: &a [!!str x, {b: [c]}]  # a comment\n"
      "b: *a\n"
      "c:\n"
      "  <<: {d: 1}\n"
      "  # one\n"
      "  # two\n"
      "  e: 2\n";
  yaml::YamlParseOptions low = kOptions;
  low.comment_run_limit = 1;
  low.implicit_key_span_limit = 1;
  low.parser_nesting_limit = 1;
  low.event_limit = 1;
  low.alias_limit = 0;
  low.anchor_limit = 0;
  low.nesting_depth_limit = 1;
  low.document_limit = 0;
  low.node_limit = 1;
  low.scalar_byte_limit = 1;
  low.comment_byte_limit = 1;
  low.tag_byte_limit = 1;
  low.merge_key_limit = 0;
  low.alias_ratio_threshold = 0;
  low.alias_ratio_factor = 0;
  low.replayed_event_limit = 1;
  low.replay_depth_limit = 0;
  EXPECT_FALSE(yaml::read_yaml_value(text, low).has_value());
  low.limits_present = false;

  const std::string expected = R"({"a":["x",{"b":["c"]}],"b":["x",{"b":["c"]}],"c":{"d":1,"e":2}})";
  auto value = yaml::read_yaml_value(text, low);
  ASSERT_TRUE(value.has_value()) << value.error().message;
  EXPECT_EQ(json_text(*value), expected);
  auto mapping = yaml::read_yaml_mapping(text, low);
  ASSERT_TRUE(mapping.has_value()) << mapping.error().message;
  auto document = yaml::read_yaml_document(text, low);
  ASSERT_TRUE(document.has_value() && document->has_value());
  auto converted = yaml::node_to_value(**document, low);
  ASSERT_TRUE(converted.has_value()) << converted.error().message;
  EXPECT_EQ(json_text(*converted), expected);

  const std::string long_key = std::string(1025, 'k') + ": v\n";
  EXPECT_EQ(yaml::read_yaml_value(long_key, low).error().message,
            yaml::read_yaml_value(long_key, kOptions).error().message);
  EXPECT_TRUE(yaml::read_yaml_value(std::string(1000, 'k') + ": v\n", low).has_value());

  low.anchor_expansion_limit = 1;
  EXPECT_EQ(yaml::read_yaml_value("a: &a x\nb: *a\nc: *a\n", low).error().message,
            "budget breached: anchor_expansion_limit of 1 exceeded (2 expansions of one anchor)");
}

// ---------------------------------------------------------------------------
// Hostile inputs end quickly, with a limit's failure or a value.

TEST(YamlHostile, AliasBomb) {
  std::string text = "a: &a [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
  const std::string names = "abcdefghi";
  for (std::size_t k = 1; k < names.size(); ++k) {
    const std::string name = names.substr(k, 1);
    std::string alias = "*";
    alias += names[k - 1];
    text.append(name).append(": &").append(name).append(" [").append(repeat(alias + ", ", 9));
    text.append(alias).append("]\n");
  }
  EXPECT_EQ(failure(text), "alias replay limit exceeded: total_replayed_events=1000001 > 1000000");
}

// A megabyte scalar behind four levels of ten aliases would copy 10 GB; the
// copies meet the scalar byte budget after 64 MiB, on both roads.
TEST(YamlHostile, AliasesOfALargeScalar) {
  std::string text = "a0: &a0 ";
  text.append(std::size_t{1} << 20, 'x').append("\n");
  const std::string names[] = {"a0", "a1", "a2", "a3", "a4"};
  for (std::size_t k = 1; k < std::size(names); ++k) {
    const std::string& name = names[k];
    const std::string alias = "*" + names[k - 1];
    text.append(name).append(": &").append(name).append(" [").append(repeat(alias + ", ", 9));
    text.append(alias).append("]\n");
  }
  auto value = yaml::read_yaml_value(text, kOptions);
  auto document = yaml::read_yaml_document(text, kOptions);
  ASSERT_FALSE(value.has_value());
  ASSERT_FALSE(document.has_value());
  EXPECT_EQ(value.error().message.rfind("budget breached: scalar_byte_limit of 67108864 exceeded (", 0), 0u)
      << value.error().message;
  EXPECT_EQ(document.error().message, value.error().message);
}

// A long %TAG prefix is copied into every tag that names its handle: a
// megabyte prefix named a thousand times meets the tag byte budget.
TEST(YamlHostile, LongTagPrefixNamedOften) {
  std::string text = "%TAG !a! tag:";
  text.append(std::size_t{1} << 20, 'p').append("\n--- [").append(repeat("!a!x 1, ", 999)).append("!a!x 1]\n");
  EXPECT_EQ(failure(text).rfind("budget breached: tag_byte_limit of 67108864 exceeded (", 0), 0u);
}

TEST(YamlHostile, ManyAliasesToFewAnchors) {
  std::string text = "a: &a [x]\nb: [" + repeat("*a, ", 49999) + "*a]\n";
  EXPECT_EQ(failure(text),
            "budget breached: alias_ratio_factor of 10 aliases per anchor exceeded (50000 aliases for 1 anchors)");
}

TEST(YamlHostile, MillionNestedFlowSequences) {
  EXPECT_EQ(failure(nested_flow(1000000)), "recursion limit exceeded");
  EXPECT_EQ(failure(repeat("{a: ", 1000000)), "recursion limit exceeded");
  EXPECT_EQ(failure(repeat("- ", 1000000)), "recursion limit exceeded");
}

TEST(YamlHostile, TenMegabytePlainScalar) {
  std::string text = "v: " + std::string(10 * 1024 * 1024, 'a') + "\n";
  auto r = yaml::read_yaml_value(text, kOptions);
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(r->find("v")->as_string().size(), 10u * 1024 * 1024);
  // The same scalar as a key is too long to be one.
  EXPECT_EQ(failure("a: 1\n" + std::string(10 * 1024 * 1024, 'a') + ": v\n"), "simple key expected ':'");
}

TEST(YamlHostile, HundredThousandCommentLines) {
  auto r = yaml::read_yaml_value(repeat("# a comment line\n", 100000), kOptions);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->is_null());
  EXPECT_EQ(failure("a:\n" + repeat("# a comment line\n", 100000)),
            "too many consecutive comments before resolving collection entry");
}

TEST(YamlHostile, WideDocumentsHitTheNodeBudget) {
  std::string text = "[";
  text += repeat("1,", 300000);
  text += "1]";
  EXPECT_EQ(failure(text), "budget breached: node_limit of 250000 exceeded (250001 nodes)");
}

}  // namespace
