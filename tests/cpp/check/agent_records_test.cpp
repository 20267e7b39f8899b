// What the agent checks keep, at the record level: the summary of one agent
// file (the report shows only findings), the direct-child scan of the skill
// walk and the SKILL.md front matter.

#include <gtest/gtest.h>

#include "check/agent_file.h"
#include "check/skill_index.h"

namespace check {
namespace {

using Names = std::set<std::string>;

CheckContext context_with(const std::string& path, const std::string& content) {
  records::RecipeFiles snapshot;
  snapshot.files = {{path, content}};
  return build_check_context(snapshot);
}

// The expected values show that the name keeps its leading space while each skills entry is
// trimmed, and that a skill named twice stays twice in the list; a file with no mcp key leaves the
// summary with no MCP selection.
TEST(AgentSummary, KeepsIdentityListsAndDeclaredModel) {
  CheckContext ctx = context_with("agents/a.yaml", R"(name: ' My'
from: Base
ai: {model: gpt-4}
skills: [' web ', web]
subagents: [x]
tools: [agent]
)");
  auto summary = check_agent_file("agents/a.yaml", ctx);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->name, " My");
  EXPECT_EQ(summary->path, "agents/a.yaml");
  EXPECT_EQ(summary->from, "Base");
  EXPECT_EQ(summary->skills, (std::vector<std::string>{"web", "web"}));
  EXPECT_EQ(summary->subagents, (std::vector<std::string>{"x"}));
  EXPECT_FALSE(summary->mcp);
  // A model that breaks the reference form still counts as declared.
  EXPECT_TRUE(summary->declared_settings.contains(DeclaredSetting::ModelName));
}

// A from of only a space, a model name of only a space, a skills value that is not a list and an
// mcp value that is a number each leave their field unset, while the summary itself still comes
// back because the name is usable.
TEST(AgentSummary, UnusableFieldsAreNotKept) {
  CheckContext ctx = context_with("a.yaml", "name: a\nfrom: ' '\nmodel: {name: ' '}\nskills: x\nmcp: 5\n");
  auto summary = check_agent_file("a.yaml", ctx);
  ASSERT_TRUE(summary);
  EXPECT_FALSE(summary->from);
  EXPECT_FALSE(summary->skills);
  EXPECT_TRUE(summary->declared_settings.empty());
  // An mcp key always leaves a selection, here an empty one.
  ASSERT_TRUE(summary->mcp);
  EXPECT_TRUE(summary->mcp->servers.empty());
  EXPECT_FALSE(summary->mcp->mode);
}

// "GitHub" and "github" normalize to the same id; two servers are expected, and the include list
// comes from the first entry, so the later entry is the one dropped. The entry's ' read ' is
// trimmed and then merged with read, and an eager that is not a boolean stays unset.
TEST(AgentSummary, McpSelectionKeepsBrokenSelectorsAndDropsCollisions) {
  CheckContext ctx = context_with("a.yaml", R"(name: a
mcp:
  mode: cli
  servers:
    GitHub: {include: ['*', ' read ', read], exclude: ['w*'], defer: [x], eager: 5}
    github: {include: [other]}
    Web Search: {}
)");
  auto summary = check_agent_file("a.yaml", ctx);
  ASSERT_TRUE(summary && summary->mcp);
  const AgentMcp& mcp = *summary->mcp;
  EXPECT_EQ(mcp.mode, McpMode::cli);
  ASSERT_EQ(mcp.servers.size(), 2u);
  // Servers are keyed by the normalized id, so the lookup uses "github" and not the spelling in
  // the file.
  const McpServerSelection& github = mcp.servers.at("github");
  EXPECT_EQ(github.include, (ToolNames{"*", "read"}));
  EXPECT_EQ(github.exclude, (ToolNames{"w*"}));
  EXPECT_EQ(github.defer, (ToolNames{"x"}));  // held by the file, dropped only from the effective selection
  EXPECT_FALSE(github.eager);
  // "Web Search" becomes "web-search", and an empty mapping leaves every selector unset.
  const McpServerSelection& web = mcp.servers.at("web-search");
  EXPECT_FALSE(web.include || web.exclude || web.defer || web.eager);
}

TEST(AgentSummary, NoneWithoutAUsableName) {
  // A sequence, a mapping without name, a number as name, an empty name, unparsable YAML and empty
  // content each yield no summary; each run gets its own context, so exactly one diagnostic is
  // expected per content.
  for (const char* content : {"[]", "{}", "name: 1", "name: ''", "a: [", ""}) {
    SCOPED_TRACE(content);
    CheckContext ctx = context_with("a.yaml", content);
    EXPECT_FALSE(check_agent_file("a.yaml", ctx));
    EXPECT_EQ(ctx.diagnostics.size(), 1u);
  }
}

TEST(ModelReference, Rows) {
  struct Row {
    const char* text;
    bool ok;
  };
  // A reference needs text on both sides of a slash; a space or colon before the first slash fails
  // it but is allowed after it. A no-break space fails it, while a lone 0xff byte passes, so the
  // check does not demand UTF-8.
  const Row rows[] = {
      {"openrouter/x", true}, {"a/b c:d", true}, {"a/b/c", true},  {"a/", false},         {"/a", false},
      {"ab", false},          {"a b/x", false},  {"a:b/x", false}, {"a\u00a0b/x", false}, {"\xff/x", true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(is_model_reference(row.text), row.ok);
  }
}

// From t, t/a/SKILL.md ends its branch, so t/a/b/SKILL.md is not found, while t/c holds no skill
// file and is walked into d. w/SKILL.md exists only as a directory, so its child is found, and
// w//y is reached through the empty segment.
TEST(CollectSkillFiles, StopsAtTheFirstSkillFileOfABranch) {
  records::RecipeFiles snapshot;
  // A SKILL.md that is also a directory is a skill file; a directory of
  // that name alone is walked like any other.
  snapshot.files = {
      {"s/SKILL.md", ""},   {"t/a/SKILL.md", ""}, {"t/a/b/SKILL.md", ""},        {"t/c/d/SKILL.md", ""},
      {"t/c/x.md", ""},     {"u/SKILL.md", ""},   {"u/SKILL.md/v/SKILL.md", ""}, {"w/SKILL.md/x/SKILL.md", ""},
      {"w//y/SKILL.md", ""}};
  CheckContext ctx = build_check_context(snapshot);
  std::set<std::string> found;
  // The walks add to one shared set, so the result is their union; a start such as "missing" adds
  // nothing.
  for (const char* dir : {"t", "s", "u", "w", "missing", "s/SKILL.md"}) collect_skill_files(dir, ctx, found);
  EXPECT_EQ(found, (Names{"s/SKILL.md", "t/a/SKILL.md", "t/c/d/SKILL.md", "u/SKILL.md", "w//y/SKILL.md",
                          "w/SKILL.md/x/SKILL.md"}));
}

// The opening line must be exactly "---", so a trailing space gives no front matter. CRLF lines
// are accepted, and the closing line may end the content without a line feed. An empty line
// between the two delimiters gives an empty front matter.
TEST(SkillFrontMatter, Rows) {
  struct Row {
    const char* content;
    std::optional<std::string> front_matter;
  };
  const Row rows[] = {
      {"---\nname: a\n---\nbody", "name: a"},
      {"---\r\nname: a\r\n---\r\nbody", "name: a"},
      {"---\nname: a\n---", "name: a"},
      {"---\n---\nbody\n", std::nullopt},  // the closing line is looked for after the opening one
      {"---\n---", std::nullopt},
      {"---\n\n---\n", ""},
      {"---\n", std::nullopt},
      {"--- \nname: a\n---\n", std::nullopt},
      {"name: a\n", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.content);
    EXPECT_EQ(skill_front_matter(row.content), row.front_matter);
  }
}

// A trimmed front-matter name wins. Front matter that does not parse, or is not a mapping, falls
// back to the parent directory's name. With no parent, or a parent of "..", the name is "skill",
// while "..b" is kept as a real name.
TEST(SkillName, FrontMatterThenDirectory) {
  EXPECT_EQ(skill_name("skills/web-search/SKILL.md", "---\nname: ' web '\n---\n"), "web");
  EXPECT_EQ(skill_name("skills/web-search/SKILL.md", "---\nname: [\n---\n"), "web-search");
  EXPECT_EQ(skill_name("skills/web-search/SKILL.md", "---\n- name\n---\n"), "web-search");
  EXPECT_EQ(skill_name("skills/web-search/SKILL.md", std::nullopt), "web-search");
  EXPECT_EQ(skill_name("SKILL.md", std::nullopt), "skill");
  EXPECT_EQ(skill_name("a/../SKILL.md", std::nullopt), "skill");
  EXPECT_EQ(skill_name("a/..b/SKILL.md", std::nullopt), "..b");
}

}  // namespace
}  // namespace check
