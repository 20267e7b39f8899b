#pragma once
// YamlParseOptions: the one fixed set of limits and reading rules under which
// every YAML text of the system is read. Build it with default_yaml_options();
// nothing changes it afterwards.
//
// The limits that limits_present switches off stand in YamlLimits, a part of
// the options of their own, so that lifting them is one assignment
// (options.limits() = YamlLimits::none()) and a limit added there cannot be
// left on by mistake. The entry points of the reader and the writer apply
// limits_present once (applied_options) and hand the result down by
// reference; no stage looks at limits_present itself.
//
// Some settings have one behaviour only, built into the stage that owns
// it: no stage reads them, and a rule offers no branch for another value.
// Each is pinned by a static_assert below the structure that names where
// its behaviour lives, so that changing its value fails the build instead
// of changing nothing.

#include <cstdint>
#include <limits>
#include <optional>

namespace yaml {

// Every value the two rules are known by; the reader implements refuse and
// merge alone, which the settings are pinned to.
enum class DuplicateKeyRule : std::uint8_t { refuse, keep_first, keep_last };
enum class MergeKeyRule : std::uint8_t { merge, plain_key, refuse };

struct YamlLimits {
  std::uint64_t comment_run_limit = 32;
  std::uint64_t implicit_key_span_limit = 1024;
  std::uint64_t parser_nesting_limit = 255;
  std::uint64_t event_limit = 1000000;
  std::uint64_t alias_limit = 50000;
  std::uint64_t anchor_limit = 50000;
  std::uint64_t nesting_depth_limit = 64;
  std::uint64_t document_limit = 1024;
  std::uint64_t node_limit = 250000;
  std::uint64_t scalar_byte_limit = 67108864;
  std::uint64_t comment_byte_limit = 67108864;
  // Bytes of resolved tags in one read, in total: a %TAG prefix is copied
  // into every tag that uses its handle, and replaying an alias copies tags.
  std::uint64_t tag_byte_limit = 67108864;
  std::uint64_t merge_key_limit = 10000;
  bool alias_ratio_check = true;
  std::uint64_t replayed_event_limit = 1000000;
  std::uint64_t replay_depth_limit = 64;

  // Every limit lifted, as a read without limits_present applies them.
  static YamlLimits none();
};

inline YamlLimits YamlLimits::none() {
  constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();
  YamlLimits l;
  // One name per field, in their order: a field added above breaks this
  // binding until it is given its lifted value here.
  auto& [comment_run, implicit_key_span, parser_nesting, events, aliases, anchors, nesting_depth, documents, nodes,
         scalar_bytes, comment_bytes, tag_bytes, merge_keys, alias_ratio_check, replayed_events, replay_depth] = l;
  comment_run = parser_nesting = events = aliases = anchors = nesting_depth = documents = nodes = kNone;
  scalar_bytes = comment_bytes = tag_bytes = merge_keys = replayed_events = replay_depth = kNone;
  // An implicit key is at most 1024 characters long in YAML itself.
  implicit_key_span = 1024;
  alias_ratio_check = false;
  return l;
}

// The limits are a base, so every stage reads them by their own names
// (options.event_limit) and limits() takes or resets them whole.
struct YamlParseOptions : YamlLimits {
  bool limits_present = true;
  // Not lifted with the limits above: these hold whatever limits_present says.
  std::uint64_t input_byte_limit = 268435456;  // pinned below
  std::uint64_t alias_ratio_threshold = 100;
  std::uint64_t alias_ratio_factor = 10;
  std::uint64_t include_depth_limit = 24;  // pinned below
  std::uint64_t anchor_expansion_limit = std::numeric_limits<std::uint64_t>::max();

  DuplicateKeyRule duplicate_key_rule = DuplicateKeyRule::refuse;  // pinned below
  MergeKeyRule merge_key_rule = MergeKeyRule::merge;               // pinned below
  bool booleans_true_false_only = false;
  bool leading_zero_octal = false;  // pinned below
  bool binary_text_as_is = false;
  bool ambiguous_text_needs_quotes = false;  // pinned below
  bool refuse_untyped_non_finite = true;
  bool keep_comments = true;  // pinned below
  bool render_snippets = true;
  std::uint64_t snippet_radius = 64;

  YamlLimits& limits() { return *this; }
  const YamlLimits& limits() const { return *this; }
};

inline constexpr YamlParseOptions default_yaml_options() { return YamlParseOptions{}; }

// The pinned settings, each with the place that implements its one value.
static_assert(default_yaml_options().input_byte_limit == 268435456,
              "input_byte_limit: every read takes a text already in memory (reader.h), which the limit does not "
              "apply to; there is no streamed input to count");
static_assert(default_yaml_options().include_depth_limit == 24,
              "include_depth_limit: no include is ever resolved; !include fails where the tag is met "
              "(scalar_content in scalars.h, open_collection in collections.h)");
static_assert(default_yaml_options().duplicate_key_rule == DuplicateKeyRule::refuse,
              "duplicate_key_rule: a repeated key is refused by Composer::finish_mapping (composer.cpp), a second "
              "merge key by merge_failure (collections.h); the quick road gives up at both (value_composer.cpp)");
static_assert(default_yaml_options().merge_key_rule == MergeKeyRule::merge,
              "merge_key_rule: a plain << always merges (key_merges in scalars.h); the merge itself is done by "
              "Composer::finish_mapping (composer.cpp) and ValueComposer::mapping (value_composer.cpp)");
static_assert(!default_yaml_options().leading_zero_octal,
              "leading_zero_octal: only 0o makes an integer octal; a decimal with a leading zero is no integer "
              "and reads as a floating-point number (parse_integer and classify_scalar_text in scalars.cpp)");
static_assert(!default_yaml_options().ambiguous_text_needs_quotes,
              "ambiguous_text_needs_quotes: where a record expects text, the typed readers take any scalar that is "
              "not null as written (read_text in src/judges/reader.cpp and src/template/manifest_reader.cpp)");
static_assert(default_yaml_options().keep_comments,
              "keep_comments: the scanner always scans comments as tokens and counts them toward "
              "comment_run_limit and comment_byte_limit (Scanner::scan_comment in scanner.cpp)");

namespace detail {

// The options as a read applies them: `options` itself, or with
// limits_present off a copy, made in `lifted`, whose limits are none().
inline const YamlParseOptions& applied_options(const YamlParseOptions& options,
                                               std::optional<YamlParseOptions>& lifted) {
  if (options.limits_present) return options;
  lifted.emplace(options);
  lifted->limits() = YamlLimits::none();
  return *lifted;
}

}  // namespace detail

}  // namespace yaml
