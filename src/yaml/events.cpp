// The event line form of the yaml-test-suite, which the conformance test
// compares with the suite's own lines.

#include "yaml/events.h"

namespace yaml::detail {

namespace {

// Escapes the six bytes the suite's lines write as backslash sequences, so a scalar's value stays
// on one line: a tab in "a<tab>b" becomes the two characters \t. Every other byte, UTF-8 included,
// is copied as it is.
void append_escaped(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\b': out += "\\b"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
}

// Writes the anchor and then the tag, each only when it is not empty. The tag is the resolved one,
// in angle brackets, for example " &a <tag:yaml.org,2002:str>".
void append_properties(std::string& out, const EventStream& stream, const Event& e) {
  if (std::string_view anchor = stream.anchor(e); !anchor.empty()) {
    out += " &";
    out += anchor;
  }
  if (std::string_view tag = stream.tag(e); !tag.empty()) {
    out += " <";
    out += tag;
    out += '>';
  }
}

}  // namespace

// Document events end with their marker only when it was written. Flow collections get "[]" or
// "{}". A scalar gets one style sign (":", "'", "\"", "|", ">") and then its escaped text.
std::string event_line(const EventStream& stream, const Event& e) {
  std::string out;
  switch (e.kind) {
    case EventKind::stream_start: return "+STR";
    case EventKind::stream_end: return "-STR";
    case EventKind::document_start: return e.explicit_marker ? "+DOC ---" : "+DOC";
    case EventKind::document_end: return e.explicit_marker ? "-DOC ..." : "-DOC";
    case EventKind::sequence_start:
      out = e.flow ? "+SEQ []" : "+SEQ";
      append_properties(out, stream, e);
      return out;
    case EventKind::sequence_end: return "-SEQ";
    case EventKind::mapping_start:
      out = e.flow ? "+MAP {}" : "+MAP";
      append_properties(out, stream, e);
      return out;
    case EventKind::mapping_end: return "-MAP";
    case EventKind::alias:
      // The alias name is appended without escaping.
      out = "=ALI *";
      out += e.value();
      return out;
    case EventKind::scalar: {
      out = "=VAL";
      append_properties(out, stream, e);
      switch (e.style) {
        case ScalarStyle::plain: out += " :"; break;
        case ScalarStyle::single_quoted: out += " '"; break;
        case ScalarStyle::double_quoted: out += " \""; break;
        case ScalarStyle::literal: out += " |"; break;
        case ScalarStyle::folded: out += " >"; break;
      }
      append_escaped(out, e.value());
      return out;
    }
  }
  // Only reached for a kind outside the enumerators; the line is then empty.
  return out;
}

}  // namespace yaml::detail
