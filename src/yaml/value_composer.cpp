// The quick road from events to a JsonValue, skipping the node tree. It
// applies the rules of composing nodes and then converting them
// (composer.cpp, to_value.cpp), those of scalars and collections through
// the same functions (scalars.h, collections.h), but it gives up as soon as
// anything could fail: a failing tag, a repeated key, a bad merge value, a
// null or complex key, a non-finite number, a limit. The caller then takes
// the road through nodes, which decides the outcome, the exact failure and
// its position; a text that reads without failure gives the same value on
// both roads.

#include "yaml/composer.h"

#include <string>
#include <vector>

#include "yaml/budget.h"
#include "yaml/collections.h"
#include "yaml/scalars.h"

namespace yaml::detail {

namespace {

class ValueComposer {
 public:
  ValueComposer(const EventStream& stream, const YamlParseOptions& options, const ReplayState& state)
      : stream_(stream), ev_(stream.events), opt_(options), state_(state) {}

  // Each returns false to give up.
  bool value(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, json::JsonValue& out);
  const ReplayState& state() const { return state_; }

 private:
  bool count(std::uint64_t replay_depth) { return replay_depth == 0 || ++state_.replayed <= opt_.replayed_event_limit; }
  // What a replay copies, counted before it is copied.
  bool count_bytes(const Event& e, std::uint64_t replay_depth) { return replay_depth == 0 || state_.budget.count(e); }
  bool enter_alias(std::uint64_t replay_depth) const {
    return replay_depth + 1 <= opt_.replay_depth_limit && opt_.anchor_expansion_limit == UINT64_MAX;
  }
  bool scalar(const Event& e, json::JsonValue& out);
  bool key(std::size_t& i, std::uint64_t replay_depth, std::string& text, bool& merge);
  bool mapping(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, json::JsonValue& out);

  const EventStream& stream_;
  const std::vector<Event>& ev_;
  const YamlParseOptions& opt_;
  ReplayState state_;
  std::string decoded_;
  // The items and members of the collections being composed, innermost
  // last; each collection takes its own off the top whole, so it is
  // allocated once. A give-up leaves them behind with the composer.
  json::JsonArray open_items_;
  json::JsonObject::Entries open_members_;
};

// The items from `first` on, moved off the stack into an array of their own.
json::JsonArray take_items(json::JsonArray& stack, std::size_t first) {
  auto from = stack.begin() + static_cast<std::ptrdiff_t>(first);
  json::JsonArray taken(std::make_move_iterator(from), std::make_move_iterator(stack.end()));
  stack.resize(first);
  return taken;
}

bool ValueComposer::scalar(const Event& e, json::JsonValue& out) {
  const std::string_view tag = stream_.tag(e);
  const ScalarContent content = scalar_content(e.value(), tag, opt_, decoded_);
  return content.failure == ScalarFailure::none &&
         untyped_value(content.text, e.style, tag, opt_, out) == ScalarFailure::none;
}

bool ValueComposer::value(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, json::JsonValue& out) {
  const Event& e = ev_[i];
  if (!count(replay_depth) || !count_bytes(e, replay_depth)) return false;
  switch (e.kind) {
    case EventKind::alias: {
      ++i;
      if (!enter_alias(replay_depth)) return false;
      std::size_t j = e.target();
      return value(j, depth, replay_depth + 1, out);
    }
    case EventKind::scalar: ++i; return scalar(e, out);
    case EventKind::sequence_start: {
      if (open_collection(depth, stream_.tag(e), opt_) != CollectionFailure::none) return false;
      const std::size_t first = open_items_.size();
      ++i;
      while (ev_[i].kind != EventKind::sequence_end) {
        json::JsonValue item;
        if (!value(i, depth + 1, replay_depth, item)) return false;
        open_items_.push_back(std::move(item));
      }
      ++i;
      out = json::JsonValue(take_items(open_items_, first));
      return count(replay_depth);
    }
    case EventKind::mapping_start:
      if (open_collection(depth, stream_.tag(e), opt_) != CollectionFailure::none) return false;
      return mapping(i, depth + 1, replay_depth, out);
    default: return false;
  }
}

// A mapping key: only a scalar that is not null stays on this road.
bool ValueComposer::key(std::size_t& i, std::uint64_t replay_depth, std::string& text, bool& merge) {
  const Event& e = ev_[i];
  if (!count(replay_depth) || !count_bytes(e, replay_depth)) return false;
  if (e.kind == EventKind::alias) {
    ++i;
    if (!enter_alias(replay_depth)) return false;
    std::size_t j = e.target();
    return key(j, replay_depth + 1, text, merge);
  }
  const std::string_view tag = stream_.tag(e);
  if (e.kind != EventKind::scalar) return false;
  ++i;
  const ScalarContent content = scalar_content(e.value(), tag, opt_, decoded_);
  if (content.failure != ScalarFailure::none) return false;
  text.assign(content.text);
  merge = key_merges(text, e.style, tag);
  return !key_is_null(text, e.style, tag);
}

bool ValueComposer::mapping(std::size_t& i, std::uint64_t depth, std::uint64_t replay_depth, json::JsonValue& out) {
  const std::size_t first = open_members_.size();
  std::vector<json::JsonValue> merges;
  ++i;
  std::string k;
  while (ev_[i].kind != EventKind::mapping_end) {
    bool merge = false;
    if (!key(i, replay_depth, k, merge)) return false;
    json::JsonValue v;
    if (!value(i, depth, replay_depth, v)) return false;
    if (merge) {
      if (merge_failure(v, !merges.empty()) != CollectionFailure::none) return false;
      merges.push_back(std::move(v));
      continue;
    }
    open_members_.emplace_back(std::move(k), std::move(v));
  }
  ++i;
  if (!count(replay_depth)) return false;
  json::JsonObject object;
  const bool unique = object.assign(std::span(open_members_).subspan(first), json::RepeatedKey::refuse);
  open_members_.resize(first);
  if (!unique) return false;  // a repeated key
  if (!merges.empty()) {
    // Own keys stand; merged mappings only add what is missing, earlier first.
    json::JsonObject::Entries all = object.take_members();
    auto add = [&](json::JsonValue& m) {
      for (auto& [mk, mv] : m.as_object()) all.emplace_back(std::move(mk), std::move(mv));
    };
    for (auto& m : merges) {
      if (m.is_object()) {
        add(m);
      } else {
        for (auto& item : m.as_array()) add(item);
      }
    }
    object.assign(std::move(all), json::RepeatedKey::keep_first);
  }
  out = json::JsonValue(std::move(object));
  return true;
}

}  // namespace

std::optional<json::JsonValue> compose_value(const EventStream& stream, const YamlParseOptions& options) {
  if (stream.documents != 1) return std::nullopt;
  ValueComposer composer(stream, options, ReplayState(stream, options));
  json::JsonValue root;
  std::size_t i = 2;  // after stream start and document start
  if (!composer.value(i, 0, 0, root)) return std::nullopt;
  return root;
}

std::optional<json::JsonValue> compose_value_at(const EventStream& stream, const YamlParseOptions& options,
                                                std::size_t& i, std::uint64_t depth, ReplayState& state) {
  ValueComposer composer(stream, options, state);
  json::JsonValue value;
  std::size_t j = i;
  if (!composer.value(j, depth, 0, value)) return std::nullopt;
  i = j;
  state = composer.state();
  return value;
}

}  // namespace yaml::detail
