// The URL parser over arbitrary bytes. A parsed URL serializes to a text
// that parses again to the same serialization.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "url/url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::as_text(data, size);
  auto parsed = url::parse_url(input);
  if (!parsed) {
    fuzz::expect_same(parsed.error(), url::parse_url(input).error(), "url failure");
    return 0;
  }
  const std::string href = url::serialize_url(*parsed);
  auto again = url::parse_url(href);
  if (!again) {
    std::fprintf(stderr, "serialized URL does not parse: %s (%s)\n", href.c_str(), again.error().c_str());
    std::abort();
  }
  fuzz::expect_same(href, url::serialize_url(*again), "url reparse");
  return 0;
}
