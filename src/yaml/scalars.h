#pragma once
// The scalar rules in one place, for every road from the events to a value
// (reader.h): what a scalar's tag makes of its text (!!binary decoded,
// !include refused), what a scalar reads as under the untyped rules (null,
// boolean, integer, floating-point number or text), and which mapping keys
// merge or may not stand. A decision that fails names its failure; the
// road through nodes reports it (scalar_failure_text) and the quick road
// gives up. The typed helpers (typed.h) and the writer classify here too.

#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.h"
#include "yaml/basics.h"
#include "yaml/options.h"
#include "yaml/tags.h"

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

// Why a scalar gives no value.
enum class ScalarFailure : std::uint8_t {
  none,
  include,          // tagged !include: the reader loads no files
  invalid_binary,   // tagged !!binary, and not base64
  binary_not_utf8,  // tagged !!binary, and its bytes are not UTF-8 text
  non_finite,       // an infinity or NaN, and refuse_untyped_non_finite is set
};
// The message of a failure; `text` is the scalar's content.
std::string scalar_failure_text(ScalarFailure failure, std::string_view text);

// The !!binary part of scalar_content.
ScalarFailure decode_binary_content(std::string_view written, std::string& decoded, std::string_view& content);

// What a scalar holds once its tag has acted on the text as written: that
// text, or for !!binary (unless binary_text_as_is) the decoded bytes, kept
// in `decoded`. `content` views the one or the other.
inline ScalarFailure scalar_content(std::string_view written, std::string_view tag, const YamlParseOptions& options,
                                    std::string& decoded, std::string_view& content) {
  content = written;
  if (tag == tags::kInclude) return ScalarFailure::include;
  if (tag == tags::kBinary && !options.binary_text_as_is) return decode_binary_content(written, decoded, content);
  return ScalarFailure::none;
}

// The untyped value of a scalar whose content (scalar_content) is `text`.
ScalarFailure untyped_value(std::string_view text, ScalarStyle style, std::string_view tag,
                            const YamlParseOptions& options, json::JsonValue& out);
// The same, with the text moved into the value where it reads as text.
ScalarFailure untyped_value(std::string&& text, ScalarStyle style, std::string_view tag,
                            const YamlParseOptions& options, json::JsonValue& out);

// A scalar mapping key that merges the mapping it maps to into its own
// (a plain "<<" under MergeKeyRule::merge).
inline bool key_merges(std::string_view text, ScalarStyle style, std::string_view tag,
                       const YamlParseOptions& options) {
  return options.merge_key_rule == MergeKeyRule::merge && tags::is_merge_key(style, text, tag);
}
// A scalar mapping key that reads as null, which no key of a value may be
// (null_as_text in typed.h). Unlike a null value, an empty block scalar is
// the empty text here.
bool key_is_null(std::string_view text, ScalarStyle style, std::string_view tag);

// Base64 with white space allowed between characters (the !!binary text).
bool decode_base64(std::string_view in, std::string& out);

}  // namespace detail

}  // namespace yaml
