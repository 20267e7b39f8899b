// The messages of the collection rules (collections.h); the rules
// themselves are inline in the header.

#include "yaml/collections.h"

#include "yaml/messages.h"

namespace yaml::detail {

std::string collection_failure_text(CollectionFailure failure, std::uint64_t depth, const YamlParseOptions& options) {
  switch (failure) {
    case CollectionFailure::none: break;
    case CollectionFailure::nesting_depth:
      return msg::budget_breached(msg::kNestingDepth, options.nesting_depth_limit, depth + 1);
    case CollectionFailure::include: return std::string(msg::kIncludeForm);
    case CollectionFailure::merge_value: return std::string(msg::kMergeValue);
    case CollectionFailure::second_merge: return msg::duplicate_key(tags::kMergeKey);
  }
  return {};
}

}  // namespace yaml::detail
