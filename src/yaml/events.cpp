// The pieces around the event stream: the arena that holds changed texts,
// the check of the characters of a text, the budget message, and the event
// line form of the yaml-test-suite.

#include <cstring>

#include "yaml/events.h"

namespace yaml::detail {

std::string_view Arena::store(std::string_view s) {
  if (s.empty()) return {};
  if (s.size() > left_) {
    std::size_t size = s.size() > 32768 ? s.size() : 65536;
    blocks_.emplace_back(new char[size]);
    cur_ = blocks_.back().get();
    left_ = size;
  }
  std::memcpy(cur_, s.data(), s.size());
  std::string_view out(cur_, s.size());
  cur_ += s.size();
  left_ -= s.size();
  return out;
}

std::string budget_breached(std::string_view setting, std::uint64_t limit, std::uint64_t count,
                            std::string_view counted) {
  std::string m = "budget breached: ";
  m += setting;
  m += " of ";
  m += std::to_string(limit);
  m += " exceeded (";
  m += std::to_string(count);
  m += ' ';
  m += counted;
  m += ')';
  return m;
}

std::string scalar_budget_breached(const YamlParseOptions& options, std::uint64_t total) {
  return budget_breached("scalar_byte_limit", options.scalar_byte_limit, total, "scalar bytes");
}

std::string tag_budget_breached(const YamlParseOptions& options, std::uint64_t total) {
  return budget_breached("tag_byte_limit", options.tag_byte_limit, total, "tag bytes");
}

namespace {

// The stream must be UTF-8 made of printable characters (YAML 1.2.2 section
// 5.1, c-printable); the scanner relies on it. Runs of printable ASCII are
// passed eight bytes at a time.
bool find_bad_character(std::string_view s, std::size_t& at, std::size_t& len) {
  const std::size_t n = s.size();
  const char* data = s.data();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      std::uint64_t w;
      std::memcpy(&w, data + i, 8);
      constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
      constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
      // A byte below 0x20, at or above 0x7F: leave the fast path.
      std::uint64_t low = (w - kOnes * 0x20) & ~w & kHigh;
      std::uint64_t high = (w | ((w + kOnes * 0x01) & kHigh)) & kHigh;
      if ((low | high) == 0) {
        i += 8;
        continue;
      }
    }
    auto c = static_cast<unsigned char>(data[i]);
    if ((c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r') {
      ++i;
      continue;
    }
    at = i;
    len = 1;
    if (c < 0x80) return true;
    int k;
    std::uint32_t cp;
    if ((c & 0xE0) == 0xC0) {
      k = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      k = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      k = 4;
      cp = c & 0x07;
    } else {
      return true;
    }
    if (i + k > n) return true;
    for (int j = 1; j < k; ++j) {
      auto t = static_cast<unsigned char>(data[i + j]);
      if ((t & 0xC0) != 0x80) return true;
      cp = (cp << 6) | (t & 0x3F);
    }
    bool overlong = (k == 2 && cp < 0x80) || (k == 3 && cp < 0x800) || (k == 4 && cp < 0x10000);
    bool printable = cp == 0x85 || (cp >= 0xA0 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
                     (cp >= 0x10000 && cp <= 0x10FFFF);
    if (overlong || !printable) {
      len = static_cast<std::size_t>(k);
      return true;
    }
    i += static_cast<std::size_t>(k);
  }
  return false;
}

Error bad_character_error(std::string_view s, std::size_t at, std::size_t len) {
  Pos pos;
  for (std::size_t i = 0; i < at; ++i) {
    if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) {
      ++pos.line;
      pos.column = 1;
    } else if (s[i] != '\r' && (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      ++pos.column;
    }
  }
  static const char* hex = "0123456789abcdef";
  std::string m = "unexpected character: `";
  for (std::size_t i = at; i < at + len; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    m += "\\x";
    m += hex[c >> 4];
    m += hex[c & 0xF];
  }
  m += '\'';
  return Error{m, pos.mark()};
}

}  // namespace

std::optional<Error> check_characters(std::string_view input) {
  std::size_t at = 0, len = 0;
  if (!find_bad_character(input, at, len)) return std::nullopt;
  return bad_character_error(input, at, len);
}

namespace {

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

void append_properties(std::string& out, const Event& e) {
  if (!e.anchor.empty()) {
    out += " &";
    out += e.anchor;
  }
  if (!e.tag.empty()) {
    out += " <";
    out += e.tag;
    out += '>';
  }
}

}  // namespace

std::string event_line(const Event& e) {
  std::string out;
  switch (e.kind) {
    case EventKind::stream_start: return "+STR";
    case EventKind::stream_end: return "-STR";
    case EventKind::document_start: return e.explicit_marker ? "+DOC ---" : "+DOC";
    case EventKind::document_end: return e.explicit_marker ? "-DOC ..." : "-DOC";
    case EventKind::sequence_start:
      out = e.flow ? "+SEQ []" : "+SEQ";
      append_properties(out, e);
      return out;
    case EventKind::sequence_end: return "-SEQ";
    case EventKind::mapping_start:
      out = e.flow ? "+MAP {}" : "+MAP";
      append_properties(out, e);
      return out;
    case EventKind::mapping_end: return "-MAP";
    case EventKind::alias:
      out = "=ALI *";
      out += e.value;
      return out;
    case EventKind::scalar: {
      out = "=VAL";
      append_properties(out, e);
      switch (e.style) {
        case ScalarStyle::plain: out += " :"; break;
        case ScalarStyle::single_quoted: out += " '"; break;
        case ScalarStyle::double_quoted: out += " \""; break;
        case ScalarStyle::literal: out += " |"; break;
        case ScalarStyle::folded: out += " >"; break;
      }
      append_escaped(out, e.value);
      return out;
    }
  }
  return out;
}

}  // namespace yaml::detail
