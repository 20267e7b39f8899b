#pragma once
// The untyped scalar rules in one place: what a scalar reads as from its
// text, style and resolved tag (null, boolean, integer, floating-point
// number or text), and the decoding of !!binary text. Both composers and
// the typed helpers (typed.h) classify through here.

#include <cstdint>
#include <string>
#include <string_view>

#include "yaml/basics.h"
#include "yaml/options.h"

namespace yaml {

enum class ScalarKind : std::uint8_t { null, boolean, unsigned_integer, signed_integer, floating, text };

// A scalar read under the untyped rules. A non-finite floating-point value
// is reported as floating with non_finite set (the untyped reader refuses
// it; a description shows it).
struct ScalarValue {
  ScalarKind kind = ScalarKind::text;
  bool boolean = false;
  std::uint64_t unsigned_integer = 0;
  std::int64_t signed_integer = 0;
  double floating = 0.0;
  bool non_finite = false;
};

namespace detail {

ScalarValue classify_scalar_text(std::string_view text, ScalarStyle style, std::string_view tag,
                                 const YamlParseOptions& options);
// Whether classify_scalar_text gives null, without reading the rest.
bool reads_as_null(std::string_view text, ScalarStyle style, std::string_view tag);

// Base64 with white space allowed between characters (the !!binary text).
bool decode_base64(std::string_view in, std::string& out);

}  // namespace detail

}  // namespace yaml
