/*
 * Checks render_template, which turns a RecipeFiles snapshot and resolved variables into the
 * output snapshot. When a file named template.yaml exists, only entries under template/ are kept,
 * with that prefix removed; otherwise the whole snapshot is used. Every path and directory goes
 * through placeholder rendering. A file ending in .tmpl loses one suffix and has its content
 * rendered, while other content is copied as it is. One optional byte limit covers all rendering,
 * and the result must then pass the output path checks.
 */
#include "template/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace templates {
namespace {

using records::RecipeFile;
using records::RecipeFiles;

// The quotes in title show the difference between a plain insertion and a json-encoded one.
const ResolvedVariables kValues = {{"pkg", std::string("demo")}, {"title", std::string("Demo \"One\"")}, {"on", true}};

RecipeFiles files(std::vector<RecipeFile> list, std::vector<std::string> directories = {}) {
  return RecipeFiles{std::move(list), std::move(directories)};
}

// It returns the error text, or the marker <rendered> when rendering succeeds, so an unexpected
// success shows up as a string mismatch as well.
std::string failure(RecipeFiles input) {
  auto result = render_template(std::move(input), kValues);
  EXPECT_FALSE(result.has_value());
  return result ? std::string("<rendered>") : result.error();
}

TEST(RenderTemplate, OnlyTheTemplateTreeOfARepositoryWithAManifest) {
  // README.md, template.yaml, templates/other and the directory elsewhere all fall outside
  // template/ and are dropped. index.ts is not a template, so its unclosed braces pass through,
  // unread content stays nullopt, and the repeated directory is kept twice.
  auto result = render_template(files({{"README.md", "root"},
                                       {"template.yaml", "variables: []"},
                                       {"template/README.md.tmpl", "# {{ title }}\n{{title|json}}"},
                                       {"template/{{pkg}}/index.ts", "copy {{ as is"},
                                       {"template/notes.txt", std::nullopt},
                                       {"templates/other", "dropped"}},
                                      {"template/{{pkg}}", "template/{{pkg}}", "elsewhere"}),
                                kValues);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result, files({{"README.md", "# Demo \"One\"\n\"Demo \\\"One\\\"\""},
                            {"demo/index.ts", "copy {{ as is"},
                            {"notes.txt", std::nullopt}},
                           {"demo", "demo"}));
}

TEST(RenderTemplate, WholeSnapshotWithoutAManifest) {
  // A directory named template.yaml does not make a repository.
  auto result = render_template(files({{"{{pkg}}.md", "{{pkg}}"}, {"a.tmpl.tmpl", "{{on}}"}, {"template/x", "x"}},
                                      {"template.yaml", "src/{{pkg}}"}),
                                kValues);
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(*result,
            files({{"demo.md", "{{pkg}}"}, {"a.tmpl", "true"}, {"template/x", "x"}}, {"template.yaml", "src/demo"}));
}

TEST(RenderTemplate, PathsContentsAndDirectoriesShareOneBudget) {
  // 4 bytes each for the path, the content and the directory; the content
  // of a file that is not a template is copied and takes nothing.
  const RecipeFiles input = files({{"{{pkg}}.tmpl", "{{pkg}}"}, {"copy", "{{pkg}}{{pkg}}"}}, {"src/{{pkg}}"});
  // With a limit of 12, the path, the content and the directory each take 4 bytes. At 11 the
  // directory runs out, which shows that directories are rendered after files.
  auto fits = render_template(input, kValues, 12);
  ASSERT_TRUE(fits.has_value()) << fits.error();
  EXPECT_EQ(*fits, files({{"demo", "demo"}, {"copy", "{{pkg}}{{pkg}}"}}, {"src/demo"}));
  auto refused = render_template(input, kValues, 11);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "placeholder output exceeds the limit of 11 bytes, in 'src/{{pkg}}'");
}

TEST(RenderTemplate, Failures) {
  struct Row {
    RecipeFiles input;
    const char* message;
  };
  // A declared template/ directory alone does not count as a template tree. Suffix or prefix
  // removal can leave an empty path, and only a template file must have been read. Placeholder
  // errors quote the path after the template/ prefix is removed, and duplicates are found after
  // .tmpl removal and rendering.
  const Row rows[] = {
      {files({{"template.yaml", ""}, {"README.md", ""}}, {"template/docs"}),
       "template.yaml declares a template but there is no template/ directory"},
      {files({}), "the template has no files"},
      {files({{"template.yaml", ""}, {"template/", ""}}), "invalid output path ''"},
      {files({{"template.yaml", ""}, {"template/.tmpl", "x"}}), "invalid output path ''"},
      {files({{"template.yaml", ""}, {"template/a.tmpl", std::nullopt}}),
       "template/a.tmpl was not read, so it cannot be rendered"},
      // The path is rendered before the content is looked at.
      {files({{"{{nope}}/a.tmpl", std::nullopt}}), "'nope' is not a declared variable, in '{{nope}}/a.tmpl'"},
      {files({{"template.yaml", ""}, {"template/{{pkg}}/{{name}}.md", ""}}),
       "'name' is not a declared variable, in '{{pkg}}/{{name}}.md'"},
      {files({{"a.md.tmpl", "line one\n{{ unclosed"}}), "an unclosed '{{' in 'line one'"},
      {files({{"a.tmpl", "x"}, {"a", "y"}}), "duplicate output path 'a'"},
      {files({{"{{pkg}}.md", ""}, {"demo.md.tmpl", ""}}), "duplicate output path 'demo.md'"},
      {files({{"docs", ""}, {"docs/a.md", ""}}), "file/directory collision at 'docs'"},
      {files({{"docs", ""}}, {"docs"}), "file/directory collision at 'docs'"},
      {files({{"template.yaml", ""}, {"template/a", ""}}, {"template/"}), "invalid output path ''"},
      {files({{"a", ""}}, {"{{missing}}"}), "'missing' is not a declared variable, in '{{missing}}'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    EXPECT_EQ(failure(row.input), row.message);
  }
}

}  // namespace
}  // namespace templates
