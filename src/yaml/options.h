#pragma once
// YamlParseOptions: the one fixed set of limits and reading rules under which
// every YAML text of the system is read. Build it with default_yaml_options();
// nothing changes it afterwards.

#include <cstdint>
#include <limits>

namespace yaml {

enum class DuplicateKeyRule : std::uint8_t { refuse, keep_first, keep_last };
enum class MergeKeyRule : std::uint8_t { merge, plain_key, refuse };

struct YamlParseOptions {
  bool limits_present = true;
  std::uint64_t input_byte_limit = 268435456;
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
  std::uint64_t alias_ratio_threshold = 100;
  std::uint64_t alias_ratio_factor = 10;
  std::uint64_t include_depth_limit = 24;
  std::uint64_t replayed_event_limit = 1000000;
  std::uint64_t replay_depth_limit = 64;
  std::uint64_t anchor_expansion_limit = std::numeric_limits<std::uint64_t>::max();

  DuplicateKeyRule duplicate_key_rule = DuplicateKeyRule::refuse;
  MergeKeyRule merge_key_rule = MergeKeyRule::merge;
  bool booleans_true_false_only = false;
  bool leading_zero_octal = false;
  bool binary_text_as_is = false;
  bool ambiguous_text_needs_quotes = false;
  bool refuse_untyped_non_finite = true;
  bool keep_comments = true;
  bool render_snippets = true;
  std::uint64_t snippet_radius = 64;
};

inline YamlParseOptions default_yaml_options() { return YamlParseOptions{}; }

}  // namespace yaml
