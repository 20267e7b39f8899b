#pragma once
// The tags the reader knows by name, as they stand after resolution: the
// `!!` handle expands to the core prefix, so `!!str` arrives as
// "tag:yaml.org,2002:str".

#include <string_view>

#include "yaml/basics.h"

namespace yaml::tags {

inline constexpr std::string_view kCorePrefix = "tag:yaml.org,2002:";  // what `!!` stands for
inline constexpr std::string_view kSecondaryHandle = "!!";
inline constexpr std::string_view kPrimaryHandle = "!";
inline constexpr std::string_view kNonSpecific = "!";  // a bare `!`: text, whatever the scalar looks like

inline constexpr std::string_view kStr = "tag:yaml.org,2002:str";
inline constexpr std::string_view kNull = "tag:yaml.org,2002:null";
inline constexpr std::string_view kBinary = "tag:yaml.org,2002:binary";
inline constexpr std::string_view kMerge = "tag:yaml.org,2002:merge";
inline constexpr std::string_view kInclude = "!include";  // refused: the reader loads no files

inline constexpr std::string_view kMergeKey = "<<";

// A merge key: "<<" written plain, untagged or tagged !!merge.
inline bool is_merge_key(ScalarStyle style, std::string_view text, std::string_view tag) {
  return style == ScalarStyle::plain && text == kMergeKey && (tag.empty() || tag == kMerge);
}

static_assert(kStr.starts_with(kCorePrefix) && kNull.starts_with(kCorePrefix) && kBinary.starts_with(kCorePrefix) &&
              kMerge.starts_with(kCorePrefix));

}  // namespace yaml::tags
