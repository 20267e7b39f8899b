#pragma once
// The value-or-error type every layer returns. A layer that knows a position
// uses its own error record as E; the others carry the message text alone.

#include <expected>
#include <string>

namespace text {

template <class T, class E = std::string>
using Result = std::expected<T, E>;

using std::unexpected;

}  // namespace text
