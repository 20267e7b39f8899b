#pragma once
// The scalar rules in one place, for every road from the events to a value
// (reader.h): what a scalar's tag makes of its text (!!binary decoded,
// !include refused), what a scalar reads as under the untyped rules (null,
// boolean, integer, floating-point number or text), and which mapping keys
// merge or may not stand. A decision that fails names its failure; the
// road through nodes reports it (scalar_failure_text) and the quick road
// gives up. The typed helpers (typed.h) and the writer classify here too;
// the rules for collections stand in collections.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "json/value.h"
#include "text/ascii.h"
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

// The null rule, in the header so that the key test (key_is_null) costs
// the quick road no call for each key. Only ASCII letters fold.
inline bool is_null_text(std::string_view s) { return s.empty() || s == "~" || text::equals_ascii_lower(s, "null"); }
// Tags that make a scalar text whatever it looks like.
inline bool tag_forces_text(std::string_view tag) {
  return tag == tags::kStr || tag == tags::kNonSpecific || tag == tags::kBinary;
}
// A null scalar: tagged !!null, or plain, not tagged as text, and null text.
inline bool is_null_scalar(std::string_view text, ScalarStyle style, std::string_view tag) {
  if (tag == tags::kNull) return true;
  return style == ScalarStyle::plain && !tag_forces_text(tag) && is_null_text(text);
}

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

// A scalar's content, or why it has none.
struct ScalarContent {
  std::string_view text;
  ScalarFailure failure = ScalarFailure::none;
};
// The !!binary case of scalar_content: the decoded bytes, kept in `decoded`.
ScalarContent decode_binary_content(std::string_view written, std::string& decoded);

// What a scalar holds once its tag has acted on the text as written: that
// text, or for !!binary (unless binary_text_as_is) the decoded bytes. The
// text of !include, and of a !!binary that is not base64 of UTF-8 text,
// fails.
inline ScalarContent scalar_content(std::string_view written, std::string_view tag, const YamlParseOptions& options,
                                    std::string& decoded) {
  if (tag == tags::kInclude) return {written, ScalarFailure::include};
  if (tag == tags::kBinary && !options.binary_text_as_is) return decode_binary_content(written, decoded);
  return {written, ScalarFailure::none};
}

// The untyped value of a scalar whose content (scalar_content) is `text`.
// Where the scalar reads as text, the value takes a copy of it, or the text
// itself when it comes as a std::string&&; a failure leaves it as it was.
// Inline: out of line, the call for each scalar made the quick road run
// some 4% more instructions.
template <class Text>
[[gnu::always_inline]] inline ScalarFailure untyped_value(Text&& text, ScalarStyle style, std::string_view tag,
                                                          const YamlParseOptions& options, json::JsonValue& out) {
  const ScalarValue v = classify_scalar_text(text, style, tag, options);
  switch (v.kind) {
    case ScalarKind::null: out = json::JsonValue(nullptr); break;
    case ScalarKind::boolean: out = json::JsonValue(v.boolean); break;
    case ScalarKind::unsigned_integer: out = json::JsonValue(v.unsigned_integer); break;
    case ScalarKind::signed_integer: out = json::JsonValue(v.signed_integer); break;
    case ScalarKind::floating:
      if (v.non_finite && options.refuse_untyped_non_finite) return ScalarFailure::non_finite;
      out = json::JsonValue(v.floating);
      break;
    case ScalarKind::text: out = json::JsonValue(std::string(std::forward<Text>(text))); break;
  }
  return ScalarFailure::none;
}

// A scalar mapping key that merges the mapping it maps to into its own: a
// plain "<<", always (merge_key_rule is pinned to merge). What its value
// must be is a collection rule (merge_failure in collections.h).
inline bool key_merges(std::string_view text, ScalarStyle style, std::string_view tag) {
  return tags::is_merge_key(style, text, tag);
}
// A scalar mapping key that reads as null, which no key of a value may be
// (null_as_text in typed.h). Unlike a null value, an empty block scalar is
// the empty text here.
inline bool key_is_null(std::string_view text, ScalarStyle style, std::string_view tag) {
  return is_null_scalar(text, style, tag);
}

// Base64 with white space allowed between characters (the !!binary text).
bool decode_base64(std::string_view in, std::string& out);

}  // namespace detail

}  // namespace yaml
