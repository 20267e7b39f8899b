// The YAML parser: tokens in, events out. A state machine with an explicit
// stack of states (never recursion), so the nesting of the text costs heap,
// bounded by parser_nesting_limit, and never the C++ stack.
//
// Grammar (YAML 1.2.2, in the shape the tokens give it):
//   stream            ::= STREAM-START implicit_document? explicit_document* STREAM-END
//   implicit_document ::= block_node DOCUMENT-END*
//   explicit_document ::= DIRECTIVE* DOCUMENT-START block_node? DOCUMENT-END*
//   block_node        ::= ALIAS | properties (block_content | indentless_sequence)? | block_content
//   flow_node         ::= ALIAS | properties flow_content? | flow_content
//   properties        ::= TAG ANCHOR? | ANCHOR TAG?
//   block_sequence    ::= BLOCK-SEQUENCE-START (BLOCK-ENTRY block_node?)* BLOCK-END
//   indentless_seq    ::= (BLOCK-ENTRY block_node?)+
//   block_mapping     ::= BLOCK-MAPPING-START ((KEY block_node_or_indentless_sequence?)?
//                          (VALUE block_node_or_indentless_sequence?)?)* BLOCK-END
//   flow_sequence     ::= '[' (flow_entry ',')* flow_entry? ']'
//   flow_mapping      ::= '{' (flow_pair ',')* flow_pair? '}'
//   flow_entry        ::= flow_node | KEY flow_node? (VALUE flow_node?)?   (a single-pair mapping)
//
// While events are produced the read budget is kept: events, documents,
// nodes, anchors, aliases, scalar bytes and merge keys; the alias ratio is
// tested once the stream is complete. Aliases are resolved to the index of
// their anchored event here, while the anchors of the document are known.

#include "yaml/parser.h"

#include <algorithm>
#include <unordered_map>

#include "yaml/budget.h"
#include "yaml/input.h"
#include "yaml/messages.h"
#include "yaml/scanner.h"
#include "yaml/tags.h"

namespace yaml::detail {

namespace {

// One value for each grammar position the parser can stand at. Each value fits in a uint8_t, which
// is what lets states_ keep them as bytes.
enum class State : std::uint8_t {
  stream_start,
  implicit_document_start,
  document_start,
  document_content,
  document_end,
  block_node,
  block_node_or_indentless_sequence,
  flow_node,
  block_sequence_first_entry,
  block_sequence_entry,
  indentless_sequence_entry,
  block_mapping_first_key,
  block_mapping_key,
  block_mapping_value,
  flow_sequence_first_entry,
  flow_sequence_entry,
  flow_sequence_entry_mapping_key,
  flow_sequence_entry_mapping_value,
  flow_sequence_entry_mapping_end,
  flow_mapping_first_key,
  flow_mapping_key,
  flow_mapping_value,
  flow_mapping_empty_value,
  end,
};

// Pulls tokens from its own Scanner and appends events to the caller's EventStream, one state step
// at a time. The first failure is kept in error_, and every later step returns false.
class Parser {
 public:
  // The scanner is given out.arena and scan. states is the caller's vector, so a reused
  // ParseScratch keeps its allocation from one read to the next.
  Parser(std::string_view input, const YamlParseOptions& options, EventStream& out, std::vector<std::uint8_t>& states,
         ScanStorage* scan)
      : scanner_(input, options, out.arena, scan), opt_(options), out_(out), states_(states) {}

  text::Result<void, Error> run();

 private:
  // Only the first failure is recorded, so a later fail or a failed peek cannot replace the
  // message that stopped the parse. It returns false so that callers can write return fail(...).
  bool fail(std::string_view message, Pos pos) {
    if (!failed_) {
      failed_ = true;
      error_ = Error{std::string(message), pos.mark()};
    }
    return false;
  }
  // A null token means the scanner has failed. Its error is copied once, so the parse reports the
  // scanner's own message and position.
  const Token* peek() {
    const Token* t = scanner_.peek();
    if (!t && !failed_) {
      failed_ = true;
      error_ = scanner_.error();
    }
    return t;
  }
  void skip() { scanner_.skip(); }

  // Stores the caller's event with what the parser adds to it: an alias's
  // target, the place of its properties.
  bool emit(const Event& e, std::string_view anchor = {}, std::string_view tag = {});
  bool step();
  bool parse_stream_start();
  bool parse_document_start(bool implicit);
  bool parse_document_content();
  bool parse_document_end();
  bool parse_node(bool block, bool indentless_sequence);
  bool parse_block_sequence_entry(bool first);
  bool parse_indentless_sequence_entry();
  bool parse_block_mapping_key(bool first);
  bool parse_block_mapping_value();
  bool parse_flow_sequence_entry(bool first);
  bool parse_flow_sequence_entry_mapping_key();
  bool parse_flow_sequence_entry_mapping_value();
  bool parse_flow_sequence_entry_mapping_end();
  bool parse_flow_mapping_key(bool first);
  bool parse_flow_mapping_value(bool empty);
  bool empty_scalar(Pos pos);
  bool end_collection(EventKind kind, const Token& t, bool consume);
  bool process_directives();
  bool open_collection(Pos pos);
  bool resolve_tag(const Token& t, std::string_view& tag);
  // Charges the bytes of one resolved tag to the read's running total in out_.tag_bytes; a failure
  // reports that total.
  bool count_tag(std::size_t bytes, Pos pos) {
    if (within_budget(out_.tag_bytes, bytes, opt_.tag_byte_limit)) return true;
    return fail(msg::budget_breached(msg::kTagBytes, opt_.tag_byte_limit, out_.tag_bytes), pos);
  }
  bool eof_in_flow(const Token& t);

  // Clearing a map wipes all its buckets, so an empty one is left alone:
  // many documents after one with many directives stay linear.
  void clear_tag_directives() {
    if (!tag_directives_.empty()) tag_directives_.clear();
  }
  void push_state(State s) { states_.push_back(static_cast<std::uint8_t>(s)); }
  // Precondition: states_ is not empty. Each pop matches a push made by the state that entered the
  // node, or the document_end pushed when the document started.
  void pop_state() {
    state_ = static_cast<State>(states_.back());
    states_.pop_back();
  }

  Scanner scanner_;
  const YamlParseOptions& opt_;
  EventStream& out_;
  bool failed_ = false;
  Error error_;

  State state_ = State::stream_start;
  std::vector<std::uint8_t>& states_;  // the states to return to, innermost last
  // The number of open collections: open_collection raises it, and end_collection and
  // parse_flow_sequence_entry_mapping_end lower it.
  std::uint64_t depth_ = 0;
  bool key_node_ = false;              // the event being emitted is a mapping key
  bool in_key_position_flag_ = false;  // the node about to be parsed is a mapping key
  // False after a document ended without '...'. The next document then needs '---' unless the
  // stream ends there.
  bool implicit_start_allowed_ = true;

  // process_directives fills this for each document and empties it before each document, so a %TAG
  // handle applies only to the document it precedes.
  std::unordered_map<std::string_view, std::string_view> tag_directives_;  // handle to prefix
  // Maps an anchor name to the index of its anchored event in out_.events. It is emptied at every
  // document start, so an alias can reach only anchors of its own document.
  std::unordered_map<std::string_view, std::uint32_t> anchors_;

  // The read's counts for the budget; the document, scalar-byte and tag-byte totals are kept in
  // out_ instead.
  std::uint64_t events_ = 0;
  std::uint64_t nodes_ = 0;
  std::uint64_t anchor_count_ = 0;
  std::uint64_t alias_count_ = 0;
  std::uint64_t merge_keys_ = 0;
  // Position of the latest alias. An alias-ratio failure is reported here once the stream is
  // complete.
  Pos last_alias_;
};

// The checks run in a fixed order: the event count first, then the budget for the event's kind,
// then the anchor. The event is stored only once all of them pass, so a failing event never
// reaches out_.events.
[[gnu::always_inline]] inline bool Parser::emit(const Event& e, std::string_view anchor, std::string_view tag) {
  if (++events_ > opt_.event_limit) {
    return fail(msg::budget_breached(msg::kEvents, opt_.event_limit, events_), e.pos);
  }
  std::uint32_t target = 0;  // of an alias
  switch (e.kind) {
    case EventKind::document_start:
      if (++out_.documents > opt_.document_limit) {
        return fail(msg::budget_breached(msg::kDocuments, opt_.document_limit, out_.documents), e.pos);
      }
      // A new document starts with no anchors, so an alias to an anchor of an earlier document
      // fails as unknown.
      anchors_.clear();
      break;
    case EventKind::scalar:
      if (!within_budget(out_.scalar_bytes, e.value().size(), opt_.scalar_byte_limit)) {
        return fail(msg::budget_breached(msg::kScalarBytes, opt_.scalar_byte_limit, out_.scalar_bytes), e.pos);
      }
      // key_node_ is set by parse_node, so only a scalar in key position can count as a merge key;
      // tags::is_merge_key decides from the style, the text and the tag.
      if (key_node_ && tags::is_merge_key(e.style, e.value(), tag)) {
        if (++merge_keys_ > opt_.merge_key_limit) {
          return fail(msg::budget_breached(msg::kMergeKeys, opt_.merge_key_limit, merge_keys_), e.pos);
        }
      }
      // A scalar is also a node, so it falls through to the node count it shares with the
      // collection starts.
      [[fallthrough]];
    case EventKind::sequence_start:
    case EventKind::mapping_start:
      if (++nodes_ > opt_.node_limit) {
        return fail(msg::budget_breached(msg::kNodes, opt_.node_limit, nodes_), e.pos);
      }
      break;
    case EventKind::alias: {
      if (++alias_count_ > opt_.alias_limit) {
        return fail(msg::budget_breached(msg::kAliases, opt_.alias_limit, alias_count_), e.pos);
      }
      // An alias counts both as an alias and as a node. Its target must already be in anchors_, so
      // an alias that comes before its anchor fails.
      if (++nodes_ > opt_.node_limit) {
        return fail(msg::budget_breached(msg::kNodes, opt_.node_limit, nodes_), e.pos);
      }
      auto it = anchors_.find(e.value());
      if (it == anchors_.end()) return fail(msg::kUnknownAnchor, e.pos);
      target = it->second;
      last_alias_ = e.pos;
      break;
    }
    default: break;
  }
  // The index is taken before the event is stored, so it is the index this event will get. A
  // repeated anchor name overwrites the entry, and later aliases point to the newest one.
  if (!anchor.empty()) {
    if (++anchor_count_ > opt_.anchor_limit) {
      return fail(msg::budget_breached(msg::kAnchors, opt_.anchor_limit, anchor_count_), e.pos);
    }
    anchors_[anchor] = static_cast<std::uint32_t>(out_.events.size());
  }
  // Cleared so that the flag covers only this event; parse_node sets it again for the next node.
  key_node_ = false;
  // Filled in place, field by field. A copy of the whole event would hand
  // its address to the vector's growth path, and the compiler would build
  // every event on the stack with narrow stores only to read it back
  // sixteen bytes at a time, a stall on each event.
  Event& slot = out_.events.emplace_back();
  slot.kind = e.kind;
  slot.style = e.style;
  slot.explicit_marker = e.explicit_marker;
  slot.flow = e.flow;
  slot.pos = e.pos;
  slot.set_value(e.value());
  // Alias events are emitted without an anchor or a tag, so an alias always reaches the else
  // branch and gets its target.
  if (!anchor.empty() || !tag.empty()) {
    slot.set_properties_index(static_cast<std::uint32_t>(out_.properties.size()));
    out_.properties.push_back(EventProperties{anchor, tag});
  } else if (e.kind == EventKind::alias) {
    slot.set_target(target);
  }
  return true;
}

// Steps until State::end or the first failure. The ratio is tested only after the whole stream.
// With threshold 100 and factor 10, 120 aliases over 11 anchors fail because 120 > 110, while 99
// aliases with no anchors pass because they are under the threshold.
text::Result<void, Error> Parser::run() {
  while (state_ != State::end) {
    if (!step()) return text::unexpected(error_);
  }
  if (opt_.alias_ratio_check && alias_count_ >= opt_.alias_ratio_threshold &&
      alias_count_ > opt_.alias_ratio_factor * anchor_count_) {
    return text::unexpected(
        Error{msg::alias_ratio_breached(opt_.alias_ratio_factor, alias_count_, anchor_count_), last_alias_.mark()});
  }
  return {};
}

// The states that parse a node clear in_key_position_flag_ first. Only the mapping-key paths,
// which set the flag and then call parse_node directly, mark a node as a key.
bool Parser::step() {
  switch (state_) {
    case State::stream_start: return parse_stream_start();
    case State::implicit_document_start: return parse_document_start(true);
    case State::document_start: return parse_document_start(false);
    case State::document_content: return parse_document_content();
    case State::document_end: return parse_document_end();
    case State::block_node: in_key_position_flag_ = false; return parse_node(true, false);
    case State::block_node_or_indentless_sequence: in_key_position_flag_ = false; return parse_node(true, true);
    case State::flow_node: in_key_position_flag_ = false; return parse_node(false, false);
    case State::block_sequence_first_entry: return parse_block_sequence_entry(true);
    case State::block_sequence_entry: return parse_block_sequence_entry(false);
    case State::indentless_sequence_entry: return parse_indentless_sequence_entry();
    case State::block_mapping_first_key: return parse_block_mapping_key(true);
    case State::block_mapping_key: return parse_block_mapping_key(false);
    case State::block_mapping_value: return parse_block_mapping_value();
    case State::flow_sequence_first_entry: return parse_flow_sequence_entry(true);
    case State::flow_sequence_entry: return parse_flow_sequence_entry(false);
    case State::flow_sequence_entry_mapping_key: return parse_flow_sequence_entry_mapping_key();
    case State::flow_sequence_entry_mapping_value: return parse_flow_sequence_entry_mapping_value();
    case State::flow_sequence_entry_mapping_end: return parse_flow_sequence_entry_mapping_end();
    case State::flow_mapping_first_key: return parse_flow_mapping_key(true);
    case State::flow_mapping_key: return parse_flow_mapping_key(false);
    case State::flow_mapping_value: return parse_flow_mapping_value(false);
    case State::flow_mapping_empty_value: return parse_flow_mapping_value(true);
    case State::end: return true;
  }
  return true;
}

// The first token is taken as the stream start without a look at its kind; the next state may open
// an implicit document.
bool Parser::parse_stream_start() {
  const Token* t = peek();
  if (!t) return false;
  Event e;
  e.kind = EventKind::stream_start;
  e.pos = t->pos;
  skip();
  state_ = State::implicit_document_start;
  return emit(e);
}

// Consumes the directives that come before '---'. version_seen is local, so the duplicate check
// covers one document only, and the tag table is cleared first. Reserved directives are skipped.
// It returns true at the first token of another kind and leaves that token for the caller.
bool Parser::process_directives() {
  bool version_seen = false;
  clear_tag_directives();
  while (true) {
    const Token* t = peek();
    if (!t) return false;
    if (t->kind == Tok::version_directive) {
      if (version_seen) return fail(msg::kDuplicateVersion, t->pos);
      if (t->major != 1) return fail(msg::kUnsupportedMajor, t->pos);
      version_seen = true;
    } else if (t->kind == Tok::tag_directive) {
      // emplace reports whether the handle was new, so a second %TAG for the same handle in one
      // document is refused.
      if (!tag_directives_.emplace(t->text, t->uri).second) return fail(msg::kDuplicateTagDirective, t->pos);
    } else if (t->kind != Tok::reserved_directive) {
      return true;
    }
    skip();
  }
}

bool Parser::parse_document_start(bool implicit) {
  const Token* t = peek();
  if (!t) return false;
  // Stray '...' markers are skipped, and each one lets the next document start implicitly.
  while (t->kind == Tok::document_end) {
    implicit_start_allowed_ = true;
    skip();
    if (!(t = peek())) return false;
  }
  if (t->kind == Tok::stream_end) {
    Event e;
    e.kind = EventKind::stream_end;
    e.pos = t->pos;
    skip();
    state_ = State::end;
    return emit(e);
  }
  bool directive =
      t->kind == Tok::version_directive || t->kind == Tok::tag_directive || t->kind == Tok::reserved_directive;
  // A token that is neither a directive nor '---' starts an implicit document. After the first
  // document this needs the previous one to have ended with '...'.
  if (!directive && t->kind != Tok::document_start) {
    if (!implicit && !implicit_start_allowed_) return fail(msg::kExpectedDocumentStart, t->pos);
    clear_tag_directives();
    Event e;
    e.kind = EventKind::document_start;
    e.pos = t->pos;
    // document_end goes on the stack beneath the root node, so the root's final pop returns there.
    push_state(State::document_end);
    state_ = State::block_node;
    return emit(e);
  }
  if (!process_directives()) return false;
  if (!(t = peek())) return false;
  if (t->kind != Tok::document_start) return fail(msg::kExpectedDocumentStart, t->pos);
  Event e;
  e.kind = EventKind::document_start;
  e.explicit_marker = true;
  e.pos = t->pos;
  skip();
  push_state(State::document_end);
  // An explicit document may be empty, which is why document_content follows '---' instead of
  // block_node.
  state_ = State::document_content;
  return emit(e);
}

bool Parser::parse_document_content() {
  const Token* t = peek();
  if (!t) return false;
  switch (t->kind) {
    case Tok::version_directive:
    case Tok::tag_directive:
    case Tok::reserved_directive:
    case Tok::document_start:
    case Tok::document_end:
    // A marker or the stream end right after '---' means there is no root node. The parser pops to
    // document_end and emits an empty scalar as the root, leaving the token for that state.
    case Tok::stream_end: pop_state(); return empty_scalar(t->pos);
    default: in_key_position_flag_ = false; return parse_node(true, false);
  }
}

bool Parser::parse_document_end() {
  const Token* t = peek();
  if (!t) return false;
  Event e;
  e.kind = EventKind::document_end;
  e.pos = t->pos;
  // An explicit '...' is consumed. Otherwise the end is implicit, and the token stays for the next
  // document start.
  if (t->kind == Tok::document_end) {
    e.explicit_marker = true;
    skip();
  } else if (t->kind == Tok::version_directive || t->kind == Tok::tag_directive || t->kind == Tok::reserved_directive) {
    // A directive needs the previous document to close with '...'.
    return fail(msg::kDirectiveNeedsDocumentEnd, t->pos);
  }
  // An explicit end lets the next document start without '---'.
  implicit_start_allowed_ = e.explicit_marker;
  state_ = State::document_start;
  return emit(e);
}

bool Parser::empty_scalar(Pos pos) {
  Event e;
  e.kind = EventKind::scalar;
  e.pos = pos;
  return emit(e);
}

// consume is false only for the indentless sequence, because the token that ends it belongs to the
// mapping around it.
bool Parser::end_collection(EventKind kind, const Token& t, bool consume) {
  Event e;
  e.kind = kind;
  e.pos = t.pos;
  if (consume) skip();
  --depth_;
  pop_state();
  return emit(e);
}

bool Parser::open_collection(Pos pos) {
  // Depth is raised before the test. With parser_nesting_limit 255, the 255th nested collection
  // fails, so at most 254 are open at once.
  if (++depth_ >= opt_.parser_nesting_limit) return fail(msg::kRecursionLimit, pos);
  return true;
}

// Builds the full tag from the token's handle (text) and suffix (uri). A %TAG of the current
// document overrides the default handles: '!' keeps itself as its prefix, and '!!' maps to the
// core prefix. Bytes are counted before anything is stored.
bool Parser::resolve_tag(const Token& t, std::string_view& tag) {
  const std::string_view handle = t.text;
  const std::string_view suffix = t.uri;
  if (handle.empty()) {  // verbatim: the uri is the whole tag
    if (!count_tag(suffix.size(), t.pos)) return false;
    tag = suffix;
    return true;
  }
  std::string_view prefix;
  if (auto d = tag_directives_.find(handle); d != tag_directives_.end()) {
    prefix = d->second;
  } else {
    if (handle == tags::kPrimaryHandle) {
      prefix = tags::kPrimaryHandle;
    } else if (handle == tags::kSecondaryHandle) {
      prefix = tags::kCorePrefix;
    } else {
      return fail(msg::kHandleNotDeclared, t.pos);
    }
  }
  // A lone '!' is the non-specific tag, charged as one byte.
  if (handle == tags::kPrimaryHandle && suffix.empty()) {
    if (!count_tag(1, t.pos)) return false;
    tag = tags::kNonSpecific;
    return true;
  }
  // Counted before the prefix is copied: one long prefix may serve many tags.
  if (!count_tag(prefix.size() + suffix.size(), t.pos)) return false;
  std::string full(prefix);
  full += suffix;
  // The joined tag goes into the arena so that the view stays valid after full is gone; for
  // example, '!!' with 'str' yields the core prefix followed by str.
  tag = out_.arena.store(full);
  return true;
}

// Reports the innermost open flow collection. It checks the current state first, then the stack
// from the top down, skipping block states; if no flow collection is open, it falls back to the
// generic message.
bool Parser::eof_in_flow(const Token& t) {
  switch (state_) {
    case State::flow_sequence_entry_mapping_key:
    case State::flow_sequence_entry_mapping_value:
    case State::flow_sequence_entry_mapping_end: return fail(msg::kEofImplicitFlowMapping, t.pos);
    default: break;
  }
  for (auto it = states_.rbegin(); it != states_.rend(); ++it) {
    switch (static_cast<State>(*it)) {
      case State::flow_sequence_entry:
      case State::flow_sequence_first_entry: return fail(msg::kEofFlowSequence, t.pos);
      case State::flow_sequence_entry_mapping_key:
      case State::flow_sequence_entry_mapping_value:
      case State::flow_sequence_entry_mapping_end: return fail(msg::kEofImplicitFlowMapping, t.pos);
      case State::flow_mapping_key:
      case State::flow_mapping_first_key:
      case State::flow_mapping_value:
      case State::flow_mapping_empty_value: return fail(msg::kEofFlowMapping, t.pos);
      default: break;
    }
  }
  return fail(msg::kUnexpectedEof, t.pos);
}

bool Parser::parse_node(bool block, bool indentless_sequence) {
  // Captured before any token is read, because emit clears key_node_ and the flag belongs to this
  // node alone.
  key_node_ = in_key_position_flag_;
  const Token* t = peek();
  if (!t) return false;
  // An alias takes no properties and ends the node at once.
  if (t->kind == Tok::alias) {
    Event e;
    e.kind = EventKind::alias;
    e.pos = t->pos;
    e.set_value(t->text);
    skip();
    pop_state();
    return emit(e);
  }
  std::string_view anchor;
  std::string_view tag;
  Pos props_pos = t->pos;
  bool has_props = false;
  // Reads at most two property tokens, each kind once: '&a !t' or '!t &a'. A second anchor or tag
  // stops the loop and is left for the content checks below.
  for (int k = 0; k < 2; ++k) {
    if (t->kind == Tok::anchor && anchor.empty()) {
      anchor = t->text;
    } else if (t->kind == Tok::tag && tag.empty()) {
      if (!resolve_tag(*t, tag)) return false;
    } else {
      break;
    }
    has_props = true;
    skip();
    if (!(t = peek())) return false;
  }
  Event e;
  // When properties were given, the node starts at them; for example, '&a [1]' is placed at '&'
  // and not at '['.
  e.pos = has_props ? props_pos : t->pos;  // a node starts at its properties
  // Only parse_node(true, true), which block mapping keys and values use, lets a '-' at the
  // mapping's own indentation open a sequence.
  if (indentless_sequence && t->kind == Tok::block_entry) {
    if (!open_collection(t->pos)) return false;
    e.kind = EventKind::sequence_start;
    state_ = State::indentless_sequence_entry;
    return emit(e, anchor, tag);
  }
  switch (t->kind) {
    case Tok::scalar:
      e.kind = EventKind::scalar;
      e.style = t->style;
      e.set_value(t->text);
      skip();
      pop_state();
      return emit(e, anchor, tag);
    case Tok::flow_sequence_start:
      if (!open_collection(t->pos)) return false;
      e.kind = EventKind::sequence_start;
      e.flow = true;
      state_ = State::flow_sequence_first_entry;
      return emit(e, anchor, tag);
    case Tok::flow_mapping_start:
      if (!open_collection(t->pos)) return false;
      e.kind = EventKind::mapping_start;
      e.flow = true;
      state_ = State::flow_mapping_first_key;
      return emit(e, anchor, tag);
    case Tok::block_sequence_start:
      // In flow context a block collection token is not content, so it falls through to the
      // properties case or the failure below.
      if (!block) break;
      if (!open_collection(t->pos)) return false;
      e.kind = EventKind::sequence_start;
      state_ = State::block_sequence_first_entry;
      return emit(e, anchor, tag);
    case Tok::block_mapping_start:
      if (!block) break;
      if (!open_collection(t->pos)) return false;
      e.kind = EventKind::mapping_start;
      state_ = State::block_mapping_first_key;
      return emit(e, anchor, tag);
    default: break;
  }
  // Properties with no content make an empty scalar that carries them, as with '!!str' followed by
  // ','.
  if (has_props) {
    e.kind = EventKind::scalar;
    e.pos = props_pos;
    pop_state();
    return emit(e, anchor, tag);
  }
  // When the stream ends where a node was due, the failure is reported for the flow collection it
  // leaves open.
  if (t->kind == Tok::stream_end) return eof_in_flow(*t);
  return fail(msg::kNodeContent, t->pos);
}

bool Parser::parse_block_sequence_entry(bool first) {
  // first skips the BLOCK-SEQUENCE-START token, which parse_node looked at without consuming.
  if (first) skip();
  const Token* t = peek();
  if (!t) return false;
  if (t->kind == Tok::block_entry) {
    Pos p = t->pos;
    skip();
    if (!(t = peek())) return false;
    if (t->kind != Tok::block_entry && t->kind != Tok::block_end) {
      // The return state is pushed and the node is parsed in the same step, which saves a pass
      // through step().
      push_state(State::block_sequence_entry);
      in_key_position_flag_ = false;
      return parse_node(true, false);
    }
    state_ = State::block_sequence_entry;
    // An empty entry is placed at the next '-', or at its own dash when the sequence ends. For '-'
    // on one line and '- b' on the next, the first null is placed on the second line.
    return empty_scalar(t->kind == Tok::block_end ? p : t->pos);
  }
  if (t->kind == Tok::block_end) {
    return end_collection(EventKind::sequence_end, *t, true);
  }
  return fail(msg::kBlockCollectionDash, t->pos);
}

bool Parser::parse_indentless_sequence_entry() {
  const Token* t = peek();
  if (!t) return false;
  if (t->kind == Tok::block_entry) {
    Pos p = t->pos;
    skip();
    if (!(t = peek())) return false;
    // A key, a value or a block end also closes the entry, because those tokens belong to the
    // mapping that holds this sequence.
    if (t->kind != Tok::block_entry && t->kind != Tok::key && t->kind != Tok::value && t->kind != Tok::block_end) {
      push_state(State::indentless_sequence_entry);
      in_key_position_flag_ = false;
      return parse_node(true, false);
    }
    state_ = State::indentless_sequence_entry;
    return empty_scalar(p);
  }
  // Any other token ends the sequence and is not consumed, because an indentless sequence has no
  // end token of its own.
  return end_collection(EventKind::sequence_end, *t, false);
}

bool Parser::parse_block_mapping_key(bool first) {
  if (first) skip();
  const Token* t = peek();
  if (!t) return false;
  if (t->kind == Tok::key) {
    Pos p = t->pos;
    skip();
    if (!(t = peek())) return false;
    if (t->kind != Tok::key && t->kind != Tok::value && t->kind != Tok::block_end) {
      push_state(State::block_mapping_value);
      in_key_position_flag_ = true;
      // A key may itself be an indentless sequence, and in_key_position_flag_ marks this node for
      // the merge-key count.
      return parse_node(true, true);
    }
    state_ = State::block_mapping_value;
    return empty_scalar(p);
  }
  if (t->kind == Tok::value) {
    // ": value" with the key left out.
    state_ = State::block_mapping_value;
    return empty_scalar(t->pos);
  }
  if (t->kind == Tok::block_end) {
    return end_collection(EventKind::mapping_end, *t, true);
  }
  if (t->kind == Tok::stream_end) return fail(msg::kEofBlockMapping, t->pos);
  return fail(msg::kBlockMappingKey, t->pos);
}

// When the ':' is missing, an empty value is placed at the current token, which is left for the
// next key.
bool Parser::parse_block_mapping_value() {
  const Token* t = peek();
  if (!t) return false;
  if (t->kind == Tok::value) {
    Pos p = t->pos;
    skip();
    if (!(t = peek())) return false;
    if (t->kind != Tok::key && t->kind != Tok::value && t->kind != Tok::block_end) {
      push_state(State::block_mapping_key);
      in_key_position_flag_ = false;
      return parse_node(true, true);
    }
    state_ = State::block_mapping_key;
    return empty_scalar(t->kind == Tok::block_end ? p : t->pos);
  }
  state_ = State::block_mapping_key;
  return empty_scalar(t->pos);
}

bool Parser::parse_flow_sequence_entry(bool first) {
  // first skips the '[' token.
  if (first) skip();
  const Token* t = peek();
  if (!t) return false;
  if (t->kind != Tok::flow_sequence_end) {
    // Every entry after the first must follow a ','. A ',' just before ']' falls through to the
    // end, so '[a,]' holds one entry.
    if (!first) {
      if (t->kind == Tok::flow_entry) {
        skip();
        if (!(t = peek())) return false;
      } else {
        if (t->kind == Tok::stream_end) return fail(msg::kEofFlowSequence, t->pos);
        return fail(msg::kFlowSequenceSeparator, t->pos);
      }
    }
    // A key or a ':' inside the sequence opens a single-pair mapping. The ':' is left unconsumed
    // so that the key state sees it and emits an empty key, as in '[: b]'.
    if (t->kind == Tok::key || t->kind == Tok::value) {
      if (!open_collection(t->pos)) return false;
      Event e;
      e.kind = EventKind::mapping_start;
      e.flow = true;
      e.pos = t->pos;
      state_ = State::flow_sequence_entry_mapping_key;
      if (t->kind == Tok::key) skip();
      return emit(e);
    }
    if (t->kind == Tok::stream_end) return fail(msg::kEofFlowSequence, t->pos);
    if (t->kind != Tok::flow_sequence_end) {
      push_state(State::flow_sequence_entry);
      in_key_position_flag_ = false;
      return parse_node(false, false);
    }
  }
  return end_collection(EventKind::sequence_end, *t, true);
}

bool Parser::parse_flow_sequence_entry_mapping_key() {
  const Token* t = peek();
  if (!t) return false;
  if (t->kind != Tok::value && t->kind != Tok::flow_entry && t->kind != Tok::flow_sequence_end) {
    push_state(State::flow_sequence_entry_mapping_value);
    in_key_position_flag_ = true;
    return parse_node(false, false);
  }
  state_ = State::flow_sequence_entry_mapping_value;
  return empty_scalar(t->pos);
}

bool Parser::parse_flow_sequence_entry_mapping_value() {
  const Token* t = peek();
  if (!t) return false;
  if (t->kind == Tok::value) {
    skip();
    if (!(t = peek())) return false;
    if (t->kind != Tok::flow_entry && t->kind != Tok::flow_sequence_end) {
      push_state(State::flow_sequence_entry_mapping_end);
      in_key_position_flag_ = false;
      return parse_node(false, false);
    }
  }
  state_ = State::flow_sequence_entry_mapping_end;
  return empty_scalar(t->pos);
}

// No token is consumed and no state is popped, because the single-pair mapping never pushed one.
// The ',' or ']' that follows is left for flow_sequence_entry, and depth_ falls to match the
// open_collection that started the pair.
bool Parser::parse_flow_sequence_entry_mapping_end() {
  const Token* t = peek();
  if (!t) return false;
  Event e;
  e.kind = EventKind::mapping_end;
  e.flow = true;
  e.pos = t->pos;
  --depth_;
  state_ = State::flow_sequence_entry;
  return emit(e);
}

bool Parser::parse_flow_mapping_key(bool first) {
  // first skips the '{' token.
  if (first) skip();
  const Token* t = peek();
  if (!t) return false;
  if (t->kind != Tok::flow_mapping_end) {
    if (!first) {
      if (t->kind == Tok::flow_entry) {
        skip();
        if (!(t = peek())) return false;
      } else {
        if (t->kind == Tok::stream_end) return fail(msg::kEofFlowMapping, t->pos);
        return fail(msg::kFlowMappingSeparator, t->pos);
      }
    }
    if (t->kind == Tok::key) {
      Pos p = t->pos;
      skip();
      if (!(t = peek())) return false;
      if (t->kind != Tok::value && t->kind != Tok::flow_entry && t->kind != Tok::flow_mapping_end) {
        push_state(State::flow_mapping_value);
        in_key_position_flag_ = true;
        return parse_node(false, false);
      }
      state_ = State::flow_mapping_value;
      // An empty key is placed at the ':' if there is one, and otherwise at the '?'.
      return empty_scalar(t->kind == Tok::value ? t->pos : p);
    }
    if (t->kind == Tok::value) {
      state_ = State::flow_mapping_value;
      return empty_scalar(t->pos);
    }
    if (t->kind == Tok::stream_end) return fail(msg::kEofFlowMapping, t->pos);
    // An entry with no ':', such as b in '{a: 1, b}', is a key, and flow_mapping_empty_value then
    // emits its empty value.
    if (t->kind != Tok::flow_mapping_end) {
      push_state(State::flow_mapping_empty_value);
      in_key_position_flag_ = true;
      return parse_node(false, false);
    }
  }
  return end_collection(EventKind::mapping_end, *t, true);
}

bool Parser::parse_flow_mapping_value(bool empty) {
  const Token* t = peek();
  if (!t) return false;
  if (empty) {
    state_ = State::flow_mapping_key;
    return empty_scalar(t->pos);
  }
  if (t->kind == Tok::value) {
    skip();
    if (!(t = peek())) return false;
    if (t->kind != Tok::flow_entry && t->kind != Tok::flow_mapping_end) {
      push_state(State::flow_mapping_key);
      in_key_position_flag_ = false;
      return parse_node(false, false);
    }
  }
  state_ = State::flow_mapping_key;
  return empty_scalar(t->pos);
}

text::Result<void, Error> parse_into(std::string_view input, const YamlParseOptions& options, EventStream& stream,
                                     std::vector<std::uint8_t>& states, ScanStorage* scan) {
  std::size_t lines = 0;
  // The characters are checked before the scanner sees any byte, and the check also gives the line
  // count used for the reserve.
  if (auto bad = check_characters(input, lines)) return text::unexpected(std::move(*bad));
  // Block texts give about three events a line; the reserve stays within
  // what the event budget lets a read hold.
  const std::uint64_t estimate =
      std::max<std::uint64_t>(input.size() / 32, std::min<std::uint64_t>(3 * std::uint64_t{lines}, input.size() / 4));
  stream.events.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(estimate, options.event_limit)) + 16);
  Parser parser(input, options, stream, states, scan);
  return parser.run();
}

}  // namespace

// A one-shot read: the state stack is local, and the scanner gets no reusable storage.
text::Result<void, Error> parse_events(std::string_view input, const YamlParseOptions& options, EventStream& stream) {
  std::vector<std::uint8_t> states;
  return parse_into(input, options, stream, states, nullptr);
}

// Clears the scratch before each read so that one ParseScratch can serve many reads; the cleared
// states vector keeps its capacity.
text::Result<void, Error> parse_events(std::string_view input, const YamlParseOptions& options, ParseScratch& scratch) {
  scratch.stream.clear();
  scratch.states.clear();
  return parse_into(input, options, scratch.stream, scratch.states, &scratch.scan);
}

}  // namespace yaml::detail
