// What the vrin section resolves to and the package MCP policy, at the record
// level (the report only shows counts of them).

#include <gtest/gtest.h>

#include "check/extension_modules.h"
#include "check/local_mcp.h"
#include "check/mcp_declarations.h"
#include "check/section.h"
#include "json/reader.h"

namespace check {
namespace {

using Paths = std::vector<std::string>;

// Each file is given empty content and the directories are passed as declared, so the index holds
// only what build_check_context derives from these paths.
CheckContext context_of(const Paths& files, const Paths& directories = {}) {
  records::RecipeFiles snapshot;
  for (const auto& f : files) snapshot.files.push_back({f, ""});
  snapshot.directories = directories;
  return build_check_context(snapshot);
}

using ResolvedPaths = std::map<std::string, std::vector<std::string_view>>;

// The paths of resolved entries, in their order.
ResolvedPaths paths_of(const CheckContext& ctx, const ResolvedResources& resolved) {
  // Touching out[kind] before the loop makes a kind resolved to nothing still appear as a key with
  // an empty list, which EmptyObjectHoldsAllFourKinds relies on; entry order is kept so tests
  // check order as well as content.
  ResolvedPaths out;
  for (const auto& [kind, entries] : resolved) {
    auto& paths = out[kind];
    for (std::uint32_t e : entries) paths.push_back(ctx.paths.path(e));
  }
  return out;
}

// A parse failure is recorded as a test failure and leaves the section at its default, so the
// caller still gets facts to run the check on.
PackageFacts facts_with_section(std::string_view vrin) {
  PackageFacts facts;
  auto parsed = json::read_json_value(vrin);
  EXPECT_TRUE(parsed) << vrin;
  if (parsed) facts.section = std::move(*parsed);
  return facts;
}

// The section must be a JSON object to resolve anything: null, an array and a string all give an
// empty result and no diagnostics, the same as facts with no section set.
TEST(CheckPackageSection, NoObjectResolvesNothing) {
  for (const char* vrin : {"null", "[]", "\"agents\""}) {
    SCOPED_TRACE(vrin);
    CheckContext ctx = context_of({"agents/a.yaml"});
    EXPECT_TRUE(check_package_section(facts_with_section(vrin), ctx).empty());
    EXPECT_TRUE(ctx.diagnostics.empty());
  }
  CheckContext ctx = context_of({"agents/a.yaml"});
  EXPECT_TRUE(check_package_section(PackageFacts{}, ctx).empty());
}

// An empty object still yields all four kinds: agents and skills resolve to their directories,
// which exist here because of the files under them, while extensions and prompts come out empty
// with this snapshot.
TEST(CheckPackageSection, EmptyObjectHoldsAllFourKinds) {
  CheckContext ctx = context_of({"agents/a.yaml", "skills/web/SKILL.md"});
  ResolvedResources resolved = check_package_section(facts_with_section("{}"), ctx);
  EXPECT_TRUE(ctx.diagnostics.empty());
  EXPECT_EQ(paths_of(ctx, resolved),
            (ResolvedPaths{{"agents", {"agents"}}, {"extensions", {}}, {"prompts", {}}, {"skills", {"skills"}}}));
}

// The glob and the explicit "a/b.yaml" both produce a/b.yaml, which is listed once; the directory
// "a" sorts before its children because it is their prefix, and "c.yaml" follows them.
TEST(CheckPackageSection, ListsAreSortedAndUnique) {
  CheckContext ctx = context_of({"a/z.yaml", "a/b.yaml", "c.yaml"});
  auto facts = facts_with_section(R"({"agents": ["a/*.yaml", "c.yaml", "a/b.yaml", "a"]})");
  auto resolved = paths_of(ctx, check_package_section(facts, ctx));
  EXPECT_EQ(resolved["agents"], (std::vector<std::string_view>{"a", "a/b.yaml", "a/z.yaml", "c.yaml"}));
}

// A repeated entry reports its findings again at each repeat, in place,
// whatever the report's bound: under every bound the report keeps the same
// head of the one sequence and counts the rest.
TEST(CheckPackageSection, RepeatedEntriesReportAgainUnderEveryBound) {
  const auto facts = facts_with_section(R"({"agents": [], "extensions": ["ext/*", "missing", "ext/*", " ext/*"]})");
  using Found = std::vector<std::pair<std::string, std::string>>;  // code, path
  // The full sequence of findings in emission order: section duplicates first, then package
  // findings entry by entry; each bound below must keep exactly a head of this list.
  const Found all = {
      {"vrin.extensions_duplicate", "package.json"},
      {"vrin.extensions_duplicate", "package.json"},
      {"package.agents_missing", "package.json"},
      {"package.extensions_non_loadable", "ext/a.md"},
      {"package.extensions_non_loadable", "ext/b.md"},
      {"package.extensions_unmatched", "package.json"},
      {"package.extensions_non_loadable", "ext/a.md"},
      {"package.extensions_non_loadable", "ext/b.md"},
      {"package.extensions_non_loadable", "ext/a.md"},
      {"package.extensions_non_loadable", "ext/b.md"},
  };
  // The bound runs from 0 to 10; at bound 3, for example, the kept list is the two duplicates plus
  // agents_missing, and left_out_findings is 7.
  for (std::size_t bound = 0; bound <= all.size(); ++bound) {
    SCOPED_TRACE(bound);
    CheckContext ctx = context_of({"ext/a.md", "ext/b.md", "ext/c.ts"});
    // max_count caps only the stored diagnostics; the resolved extensions must be the same at
    // every bound, including 0.
    ctx.diagnostic_limits.max_count = bound;
    ResolvedResources resolved = check_package_section(facts, ctx);
    EXPECT_EQ(paths_of(ctx, resolved)["extensions"], std::vector<std::string_view>{"ext/c.ts"});
    Found kept;
    for (const auto& d : ctx.diagnostics) kept.emplace_back(d.code, d.path);
    EXPECT_EQ(kept, Found(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(bound)));
    // Every finding past the bound is counted, so kept plus left out always totals ten.
    EXPECT_EQ(ctx.left_out_findings, all.size() - bound);
  }
}

TEST(ResolveExtensionModules, Rows) {
  struct Row {
    Paths files;
    const char* match;
    Paths modules;
  };
  // From the rows: a directory with an index resolves to that index alone, with index.ts taken
  // over index.js and index.cjs; a child directory contributes only its index and deeper levels
  // nothing; extensions match case-sensitively and need a non-empty stem; and a match on a file
  // resolves to that file only when its extension is loadable.
  const Row rows[] = {
      {{"ext/index.js", "ext/index.ts", "ext/index.cjs"}, "ext", {"ext/index.ts"}},
      {{"ext/a.ts", "ext/README.md", "ext/tool/index.js", "ext/tool/index.ts", "ext/tool/util.ts", "ext/x/y/index.ts"},
       "ext",
       {"ext/a.ts", "ext/tool/index.ts"}},
      {{"ext/a.jsx", "ext/b.mjs", "ext/c.cjs", "ext/d.tsx", "ext/.ts", "ext/e.TS"},
       "ext",
       {"ext/a.jsx", "ext/b.mjs", "ext/c.cjs", "ext/d.tsx"}},
      // Names just before and after a child directory's files in byte order.
      {{"ext/tool/index.ts", "ext/tool/zz.ts", "ext/tool0.ts", "ext/tool.ts", "ext/tool-a.js", "ext/toolz.js",
        "ext/tool/sub/index.ts"},
       "ext",
       {"ext/tool-a.js", "ext/tool.ts", "ext/tool/index.ts", "ext/tool0.ts", "ext/toolz.js"}},
      {{"ext/a.ts"}, "ext/a.ts", {"ext/a.ts"}},
      {{"ext/notes.md"}, "ext/notes.md", {}},
      {{"ext/sub/notes.md"}, "ext", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.match);
    CheckContext ctx = context_of(row.files);
    Paths modules;
    // Modules come back in whole-path byte order, as the fourth row shows: tool-a.js, tool.ts,
    // tool/index.ts, tool0.ts, because '-' < '.' < '/' < '0'.
    for (auto e : resolve_extension_modules(ctx.paths, ctx.paths.find(row.match))) {
      modules.emplace_back(ctx.paths.path(e));
    }
    EXPECT_EQ(modules, row.modules);
  }
}

// A policy exists only when mcp is an object whose servers member is an array; an empty servers
// array gives a present but empty policy, which is not the same as no policy.
TEST(BuildMcpPolicy, PresenceFollowsTheServersArray) {
  EXPECT_FALSE(build_mcp_policy(PackageFacts{}));
  EXPECT_FALSE(build_mcp_policy(facts_with_section("[]")));
  EXPECT_FALSE(build_mcp_policy(facts_with_section(R"({"mcp": {}})")));
  EXPECT_FALSE(build_mcp_policy(facts_with_section(R"({"mcp": {"servers": {}}})")));
  EXPECT_FALSE(build_mcp_policy(facts_with_section(R"({"mcp": [1]})")));
  auto empty = build_mcp_policy(facts_with_section(R"({"mcp": {"servers": []}})"));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

// Non-object entries and entries whose id is missing or blank are skipped; ids are trimmed and
// lower-cased, so " github " replaces "GitHub" whole rather than merging its include list.
TEST(BuildMcpPolicy, LastDeclarationOfANormalizedIdWins) {
  auto policy = build_mcp_policy(facts_with_section(R"({"mcp": {"servers": [
      "x", {"tools": {}}, {"id": " "},
      {"id": "GitHub", "tools": {"include": ["a"]}},
      {"id": " github ", "tools": {"include": [" read ", "", 7, "write"], "exclude": "x"}},
      {"id": "Other", "tools": []},
      {"id": "Third", "tools": {"exclude": []}}]}})"));
  ASSERT_TRUE(policy);
  ASSERT_EQ(policy->size(), 3u);
  const McpServerPolicy& github = policy->at("github");
  // Include keeps only non-empty strings, trimmed: " read " becomes "read", while "" and 7 are
  // dropped; an exclude given as a string is not a list, so it stays absent.
  EXPECT_EQ(github.include, (std::set<std::string>{"read", "write"}));
  EXPECT_FALSE(github.exclude);
  // Tools given as an array leave both lists absent, while an empty exclude array gives a present
  // but empty set.
  EXPECT_FALSE(policy->at("other").include);
  EXPECT_FALSE(policy->at("other").exclude);
  EXPECT_FALSE(policy->at("third").include);
  EXPECT_EQ(policy->at("third").exclude, std::set<std::string>{});
}

// Only the exact name matches, in any letter case; a trailing dot or a single changed character
// does not.
TEST(IsLocalhost, Rows) {
  EXPECT_TRUE(is_localhost("localhost"));
  EXPECT_TRUE(is_localhost("LocalHost"));
  EXPECT_FALSE(is_localhost("localhost."));
  EXPECT_FALSE(is_localhost("localhos"));
  EXPECT_FALSE(is_localhost("l0calhost"));
}

}  // namespace
}  // namespace check
