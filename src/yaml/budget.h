#pragma once
// The byte budgets of a read as every stage after the scanner keeps them.
// Scalar text and resolved tags count toward scalar_byte_limit and
// tag_byte_limit wherever a read makes them: once as the parser reads them,
// and again each time replaying an alias copies them, on either road to a
// value (composer.h).

#include <cstddef>
#include <cstdint>
#include <string>

#include "yaml/events.h"
#include "yaml/messages.h"
#include "yaml/options.h"

namespace yaml::detail {

// Adds n bytes to a total; false once the total passes the limit.
inline bool within_budget(std::uint64_t& total, std::size_t n, std::uint64_t limit) {
  total += n;
  return total <= limit;
}

// The budgets carried on past the parser's totals: each road counts the
// events it replays, before it copies them.
class ReplayBudget {
 public:
  ReplayBudget(const EventStream& stream, const YamlParseOptions& options)
      : stream_(&stream), opt_(&options), scalar_bytes_(stream.scalar_bytes), tag_bytes_(stream.tag_bytes) {}
  // The tag and scalar text of a replayed event; false once a budget is passed.
  bool count(const Event& e) {
    if (!within_budget(tag_bytes_, stream_->tag(e).size(), opt_->tag_byte_limit)) {
      breached_ = msg::budget_breached(msg::kTagBytes, opt_->tag_byte_limit, tag_bytes_);
      return false;
    }
    if (e.kind == EventKind::scalar && !within_budget(scalar_bytes_, e.value().size(), opt_->scalar_byte_limit)) {
      breached_ = msg::budget_breached(msg::kScalarBytes, opt_->scalar_byte_limit, scalar_bytes_);
      return false;
    }
    return true;
  }
  // The message of the budget that count() found passed.
  std::string& breached() { return breached_; }

 private:
  const EventStream* stream_;
  const YamlParseOptions* opt_;
  std::uint64_t scalar_bytes_;
  std::uint64_t tag_bytes_;
  std::string breached_;
};

// What replaying aliases has used of a document's budgets so far: the
// replayed events (replayed_event_limit) and the copied bytes. One road
// carries it through a document; the road through nodes hands it to the
// quick road for a part it builds as a value, and takes it back when the
// quick road keeps that part.
struct ReplayState {
  ReplayState(const EventStream& stream, const YamlParseOptions& options) : budget(stream, options) {}
  std::uint64_t replayed = 0;
  ReplayBudget budget;
};

}  // namespace yaml::detail
