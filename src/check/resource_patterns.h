#pragma once
// The resource pattern language of package.json#vrin: relative '/'-separated
// paths whose segments may use '*' (any run of bytes within the segment), '?'
// (one byte) and the whole segment "**" (any number of whole segments).
// Patterns are validated first and then expanded against the snapshot tree.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "check/context.h"

namespace check {

// The message of the pattern's first problem (blank, absolute, escaping the
// Recipe through a ".." part), or nullopt when it is acceptable.
std::optional<std::string> validate_resource_pattern(std::string_view pattern);

// Every snapshot file and directory the pattern names, unique, ascending.
std::vector<std::string_view> expand_resource_pattern(const CheckContext& ctx, std::string_view pattern);
// The same as entries of ctx.paths, one per path.
std::vector<std::uint32_t> expand_resource_pattern_entries(const CheckContext& ctx, std::string_view pattern);

// The '/'-separated segments of a path, empty ones included.
std::vector<std::string_view> split_segments(std::string_view s);

bool glob_match_segments(const std::vector<std::string_view>& pattern, const std::vector<std::string_view>& path);

// One pattern segment against one path segment, as the byte walk below
// decides, in one pass over both; each '*' the segment holds may add one
// pass over the pattern.
bool glob_match_segment(std::string_view pattern, std::string_view segment);

// The byte walk that defines a segment match: a pattern byte equal to the
// path byte (or '?') is consumed with it first, so a '*' facing a '*' matches
// it plainly; otherwise a '*' becomes the wildcard a mismatch backtracks to.
// It can retry every place a '*' could end, so it is quadratic at worst.
bool glob_match_segment_by_walk(std::string_view pattern, std::string_view segment);

}  // namespace check
