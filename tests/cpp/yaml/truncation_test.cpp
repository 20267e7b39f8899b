// Every prefix of a document ends in a value or a failure: texts cut off
// inside nested flow and block collections, quotes and block scalars must
// neither hang nor crash the reader.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "yaml/reader.h"

namespace {

const char* const kDocuments[] = {
    "a: [{b: [c, {d: e}]}, [f, [g]]]\n",
    "{x: [1, {y: [2, {z: [3]}]}], w: {v: [u]}}",
    "- [a, {b: c}]\n- {d: [e, f]}\n- g: |\n    text\n  h: 'q'\n",
    "? [a, b]\n: {c: \"d\\te\"}\n&k key: *k\n",
};

TEST(YamlTruncation, EveryPrefixEndsInAValueOrAFailure) {
  auto options = yaml::default_yaml_options();
  for (std::string_view doc : kDocuments) {
    for (std::size_t n = 0; n <= doc.size(); ++n) {
      std::string_view prefix = doc.substr(0, n);
      SCOPED_TRACE(std::string(prefix));
      auto value = yaml::read_yaml_value(prefix, options);
      if (!value) {
        EXPECT_FALSE(value.error().message.empty());
      }
    }
  }
}

}  // namespace
