// Rendering a template repository in the fuzzers' tree form; the text before
// the first entry is the resolved values as JSON (none when it does not read).

#include <string>

#include "fuzz_support.h"
#include "template/manifest.h"
#include "template/render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TreeInput input = fuzz::read_tree(fuzz::as_text(data, size));
  auto values = templates::read_resolved_variables_json(input.extra);
  templates::ResolvedVariables variables = values ? std::move(*values) : templates::ResolvedVariables{};
  auto outcome = [&](records::RecipeFiles files) {
    auto rendered = templates::render_template(std::move(files), variables, fuzz::kByteBudget);
    if (!rendered) return "error: " + rendered.error();
    std::string out;
    records::write_recipe_files_json(out, *rendered);
    return out;
  };
  const std::string first = outcome(input.files);
  fuzz::expect_same(first, outcome(std::move(input.files)), "rendered snapshot");
  return 0;
}
