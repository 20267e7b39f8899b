// The identity rewrite over a snapshot in the fuzzers' tree form; the text
// before the first entry is the slug, then (after a line feed) the name. A
// snapshot that was rewritten already answers to the slug and the name, so a
// second rewrite leaves it as it is.

#include <optional>
#include <string>

#include "fuzz_support.h"
#include "template/identity.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::TreeInput input = fuzz::read_tree(fuzz::as_text(data, size));
  const std::size_t line_feed = input.extra.find('\n');
  const std::string slug(input.extra.substr(0, line_feed));
  std::optional<std::string> name;
  if (line_feed != std::string_view::npos) name.emplace(input.extra.substr(line_feed + 1));
  auto outcome = [&](records::RecipeFiles files) {
    auto renamed = templates::ensure_identity(std::move(files), slug, name);
    if (!renamed) return "error: " + renamed.error();
    std::string out;
    records::write_recipe_files_json(out, *renamed);
    return out;
  };
  const std::string first = outcome(input.files);
  fuzz::expect_same(first, outcome(input.files), "renamed snapshot");
  auto renamed = templates::ensure_identity(std::move(input.files), slug, name);
  if (renamed) fuzz::expect_same(first, outcome(std::move(*renamed)), "second rewrite");
  return 0;
}
