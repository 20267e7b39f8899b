// The composer: the event stream of one text into one document of nodes.
// Aliases are replayed from their anchored events, so every alias becomes a
// copy; the replay is bounded in total events, in the scalar and tag bytes
// it copies (with those of the text, under their byte budgets) and in
// nesting of aliases, and the composed tree in depth (nesting_depth_limit),
// which also bounds the recursion here. Merge keys are applied and repeated
// keys refused once a mapping is complete. Tags that change the content
// (!!binary) or that we refuse (!include) are dealt with as each node is
// built, by the rules every road shares (scalars.h, collections.h).

#include "yaml/composer.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>

#include "yaml/budget.h"
#include "yaml/collections.h"
#include "yaml/messages.h"
#include "yaml/scalars.h"

namespace yaml {

namespace {

using detail::Event;
using detail::EventKind;

class Composer {
 public:
  Composer(const detail::EventStream& stream, const YamlParseOptions& options,
           std::span<const std::string_view> value_keys)
      : stream_(stream), ev_(stream.events), opt_(options), state_(stream, options), value_keys_(value_keys) {}

  bool compose(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, Node& out);
  const Error& error() const { return error_; }

 private:
  bool fail(std::string message, const Mark& mark) {
    error_ = Error{std::move(message), mark};
    return false;
  }
  // Out of line, so that the loops of compose and mapping stay small.
  [[gnu::cold, gnu::noinline]] bool fail(detail::CollectionFailure failure, std::uint64_t depth, const Mark& mark) {
    return fail(detail::collection_failure_text(failure, depth, opt_), mark);
  }
  bool count_replayed(std::uint64_t replay_depth) {
    if (replay_depth == 0) return true;
    if (++state_.replayed > opt_.replayed_event_limit) {
      return fail(msg::replayed_events_exceeded(state_.replayed, opt_.replayed_event_limit), ev_[0].pos.mark());
    }
    return true;
  }
  // What replaying an event copies, counted before it is copied; a breach
  // is placed at the alias of the text that began the replay.
  bool count_replayed_bytes(const Event& e) {
    if (state_.budget.count(e)) return true;
    return fail(std::move(state_.budget.breached()), replay_mark_);
  }
  bool wants_value(const Node& key) const {
    if (key.kind != NodeKind::scalar) return false;
    for (std::string_view k : value_keys_) {
      if (key.text == k) return !detail::key_is_null(key.text, key.style, key.tag);
    }
    return false;
  }
  bool quick_value(std::size_t& i, std::uint64_t depth, Node& out);
  bool scalar(const Event& e, Node& out);
  bool sequence(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, Node& out);
  bool mapping(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, Node& out);
  bool finish_mapping(Node& out, std::vector<std::pair<std::size_t, Node>>& merges);

  const detail::EventStream& stream_;
  const std::vector<Event>& ev_;
  const YamlParseOptions& opt_;
  Error error_;
  detail::ReplayState state_;
  std::span<const std::string_view> value_keys_;
  Mark replay_mark_;
  std::vector<std::uint64_t> expansions_;
  std::string decoded_;  // the bytes of a !!binary scalar
};

bool Composer::scalar(const Event& e, Node& out) {
  out.kind = NodeKind::scalar;
  out.style = e.style;
  out.mark = e.pos.mark();
  const std::string_view tag = stream_.tag(e);
  out.tag.assign(tag);
  const detail::ScalarContent content = detail::scalar_content(e.value(), tag, opt_, decoded_);
  if (content.failure != detail::ScalarFailure::none) {
    return fail(detail::scalar_failure_text(content.failure, content.text), out.mark);
  }
  out.text.assign(content.text);
  return true;
}

bool Composer::compose(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, Node& out) {
  const Event& e = ev_[i];
  if (!count_replayed(replay_depth)) return false;
  if (replay_depth > 0 && !count_replayed_bytes(e)) return false;
  switch (e.kind) {
    case EventKind::alias: {
      ++i;
      std::uint64_t inner = replay_depth + 1;
      if (replay_depth == 0) replay_mark_ = e.pos.mark();
      if (inner > opt_.replay_depth_limit) {
        return fail(msg::replay_depth_exceeded(inner, opt_.replay_depth_limit), e.pos.mark());
      }
      if (opt_.anchor_expansion_limit != UINT64_MAX) {
        if (expansions_.empty()) expansions_.assign(ev_.size(), 0);
        if (++expansions_[e.target()] > opt_.anchor_expansion_limit) {
          return fail(
              msg::budget_breached(msg::kAnchorExpansions, opt_.anchor_expansion_limit, expansions_[e.target()]),
              e.pos.mark());
        }
      }
      std::size_t j = e.target();
      return compose(j, depth, inner, out);
    }
    case EventKind::scalar: ++i; return scalar(e, out);
    case EventKind::sequence_start:
    case EventKind::mapping_start: {
      const std::string_view tag = stream_.tag(e);
      const detail::CollectionFailure f = detail::open_collection(depth, tag, opt_);
      if (f != detail::CollectionFailure::none) return fail(f, depth, e.pos.mark());
      out.mark = e.pos.mark();
      out.tag.assign(tag);
      ++i;
      if (e.kind == EventKind::sequence_start) return sequence(i, depth + 1, replay_depth, out);
      return mapping(i, depth + 1, replay_depth, out);
    }
    default: break;
  }
  return fail(std::string(msg::kUnexpectedEvent), e.pos.mark());
}

// sequence and mapping read the body of a collection whose start compose
// has read, up to its end; the node holds its position and tag already.
bool Composer::sequence(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, Node& out) {
  out.kind = NodeKind::sequence;
  while (ev_[i].kind != EventKind::sequence_end) {
    out.items.emplace_back();
    if (!compose(i, depth, replay_depth, out.items.back())) return false;
  }
  ++i;
  return count_replayed(replay_depth);
}

bool Composer::mapping(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, Node& out) {
  out.kind = NodeKind::mapping;
  // Merge values, each with the number of own entries that preceded it.
  std::vector<std::pair<std::size_t, Node>> merges;
  while (ev_[i].kind != EventKind::mapping_end) {
    Node key;
    if (!compose(i, depth, replay_depth, key)) return false;
    Node value;
    const bool merge = key.kind == NodeKind::scalar && detail::key_merges(key.text, key.style, key.tag);
    // A value of the root mapping that the caller takes whole: straight
    // from the events where the quick road keeps it, else as nodes.
    const bool quick = !merge && depth == 1 && replay_depth == 0 && !value_keys_.empty() && wants_value(key) &&
                       quick_value(i, depth, value);
    if (!quick && !compose(i, depth, replay_depth, value)) return false;
    if (merge) {
      const detail::CollectionFailure f = detail::merge_failure(value, !merges.empty());
      if (f != detail::CollectionFailure::none) {
        return fail(f, depth, f == detail::CollectionFailure::merge_value ? value.mark : key.mark);
      }
      merges.emplace_back(out.entries.size(), std::move(value));
      continue;
    }
    out.entries.emplace_back(std::move(key), std::move(value));
  }
  ++i;
  if (!count_replayed(replay_depth)) return false;
  return finish_mapping(out, merges);
}

// A collection that starts at event i as a node that carries its value
// (Node::value) and no children; false, with nothing read, when event i
// starts no collection or the quick road gives the value up.
bool Composer::quick_value(std::size_t& i, std::uint64_t depth, Node& out) {
  const Event& e = ev_[i];
  if (e.kind != EventKind::sequence_start && e.kind != EventKind::mapping_start) return false;
  auto value = detail::compose_value_at(stream_, opt_, i, depth, state_);
  if (!value) return false;
  out.kind = e.kind == EventKind::sequence_start ? NodeKind::sequence : NodeKind::mapping;
  out.mark = e.pos.mark();
  out.tag.assign(stream_.tag(e));
  out.value = std::make_shared<json::JsonValue>(std::move(*value));
  return true;
}

// The first key among a mapping's own entries that repeats an earlier one,
// or nullptr. A few keys are compared with each other, more go through a
// set; both find the same key.
const Node* first_repeated_key(const std::vector<std::pair<Node, Node>>& entries) {
  if (entries.size() <= 16) {
    for (std::size_t k = 1; k < entries.size(); ++k) {
      const Node& key = entries[k].first;
      if (key.kind != NodeKind::scalar) continue;
      for (std::size_t j = 0; j < k; ++j) {
        if (entries[j].first.kind == NodeKind::scalar && entries[j].first.text == key.text) return &key;
      }
    }
    return nullptr;
  }
  std::unordered_set<std::string_view> seen;
  for (const auto& entry : entries) {
    const Node& key = entry.first;
    if (key.kind == NodeKind::scalar && !seen.insert(key.text).second) return &key;
  }
  return nullptr;
}

// Refuses a repeated key among the mapping's own entries (duplicate_key_rule
// is pinned to refuse), then inserts the merged entries that the mapping
// does not give itself.
bool Composer::finish_mapping(Node& out, std::vector<std::pair<std::size_t, Node>>& merges) {
  auto& entries = out.entries;
  if (const Node* repeated = first_repeated_key(entries)) {
    return fail(msg::duplicate_key(repeated->text), repeated->mark);
  }
  if (merges.empty()) return true;

  std::unordered_set<std::string> own;
  for (const auto& entry : entries) {
    if (entry.first.kind == NodeKind::scalar) own.insert(entry.first.text);
  }
  std::vector<std::pair<Node, Node>> result;
  result.reserve(entries.size());
  std::size_t next = 0;
  for (auto& m : merges) {
    while (next < m.first) result.push_back(std::move(entries[next++]));
    std::vector<Node*> sources;
    if (m.second.kind == NodeKind::mapping) {
      sources.push_back(&m.second);
    } else {
      for (Node& item : m.second.items) sources.push_back(&item);
    }
    for (Node* source : sources) {
      for (auto& entry : source->entries) {
        if (entry.first.kind == NodeKind::scalar) {
          // Own keys win; among merged mappings the earlier one wins.
          if (!own.insert(entry.first.text).second) continue;
        }
        result.push_back(std::move(entry));
      }
    }
  }
  while (next < entries.size()) result.push_back(std::move(entries[next++]));
  entries = std::move(result);
  return true;
}

}  // namespace

namespace detail {

text::Result<std::optional<Node>, Error> compose_document(const EventStream& stream, const YamlParseOptions& opt,
                                                          std::span<const std::string_view> value_keys) {
  if (stream.documents == 0) return std::optional<Node>();
  if (stream.documents > 1) return text::unexpected(multiple_documents_error(stream));
  // events: stream_start, document_start, node..., document_end, stream_end
  Composer composer(stream, opt, value_keys);
  Node root;
  std::size_t i = 2;
  if (!composer.compose(i, 0, 0, root)) return text::unexpected(composer.error());
  return std::optional<Node>(std::move(root));
}

Error multiple_documents_error(const EventStream& stream) {
  std::size_t seen = 0;
  for (const Event& e : stream.events) {
    if (e.kind == EventKind::document_start && ++seen == 2) {
      return Error{std::string(msg::kMultipleDocuments), e.pos.mark()};
    }
  }
  return Error{std::string(msg::kMultipleDocuments), std::nullopt};
}

}  // namespace detail

}  // namespace yaml
