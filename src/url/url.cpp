// The WHATWG URL Standard's basic URL parser, for one input with no base and
// no state override, as a byte-wise state machine. Every structural test is
// on ASCII, and every byte from 0x80 up is percent-encoded wherever the
// standard encodes code points, so UTF-8 input gives the standard's result
// and bytes that are not UTF-8 are encoded rather than copied.
//
//   scheme start -> scheme -> file ......... -> file slash -> file host -> path start
//                          -> special authority slashes -> authority -> host -> port -> path start
//                          -> path or authority ----------^ (or path)
//                          -> opaque path
//   path start -> path -> query -> fragment

#include "url/url.h"

#include <algorithm>

#include "text/ascii.h"
#include "url/failure.h"
#include "url/host.h"
#include "url/percent_encode.h"

namespace url {
namespace {

using text::unexpected;

// at() returns this for any index outside the input on either side; real bytes come back as 0 to
// 255, so -1 can never collide with one.
constexpr int kEof = -1;

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> default_port;
};

// default_port lets the port state drop a port equal to the scheme's default; file has none, so
// nothing is compared for it.
constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

// A linear scan over six entries; the pointer points into the static table, so scheme_info_ stays
// valid for the whole parse.
const SpecialScheme* find_special(std::string_view scheme) {
  for (const auto& s : kSpecialSchemes)
    if (s.name == scheme) return &s;
  return nullptr;
}

// c is a byte or kEof.
bool is_alpha(int c) { return text::is_ascii_letter(static_cast<char>(c)); }

// "%2e" is compared without regard to case, so "%2E" counts as a dot as well; the path state
// leaves '%' unencoded, so these forms reach the test just as they were typed.
bool is_single_dot(std::string_view s) { return s == "." || text::equals_ascii_lower(s, "%2e"); }
bool is_double_dot(std::string_view s) {
  using text::equals_ascii_lower;
  return s == ".." || equals_ascii_lower(s, ".%2e") || equals_ascii_lower(s, "%2e.") || equals_ascii_lower(s, "%2e%2e");
}

// Exactly two bytes, an ASCII letter followed by ':' or '|': "C|" matches here, but only "C:" is
// normalized.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }

// C0 control or space.
bool is_c0_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

enum class State : std::uint8_t {
  scheme_start,
  scheme,
  special_authority_slashes,
  special_authority_ignore_slashes,
  path_or_authority,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// run() moves url_ out when it finishes, so each Parser serves a single run.
class Parser {
 public:
  explicit Parser(std::string input) : s_(std::move(input)) {}

  text::Result<Url, Failure> run();

 private:
  int at(std::ptrdiff_t i) const {
    return i >= 0 && static_cast<std::size_t>(i) < s_.size() ? static_cast<unsigned char>(s_[i]) : kEof;
  }
  bool remaining_starts_with(std::ptrdiff_t p, char c) const { return at(p + 1) == c; }
  // A backslash counts as a slash only for special schemes; for others it is an ordinary path
  // byte.
  bool special_slash(int c) const { return c == '/' || (special_ && c == '\\'); }

  // Non-special schemes get an opaque host; special ones get domain, IPv4 or IPv6 parsing.
  text::Result<Host, Failure> host_of_buffer() const { return parse_host(buffer_, !special_); }
  // c is '?' or '#': the query or fragment is now present, though empty.
  State begin_query_or_fragment(int c) {
    if (c == '?') {
      url_.query.emplace();
      return State::query;
    }
    url_.fragment.emplace();
    return State::fragment;
  }
  void shorten_path();
  void end_path_segment(int c);

  std::string s_;
  Url url_;
  const SpecialScheme* scheme_info_ = nullptr;
  bool special_ = false;
  // Finished path segments; run() joins them with '/' at the end unless the path is opaque.
  std::vector<std::string> segments_;
  // Scratch text shared by every state in turn (scheme, authority, host, port, path segment); each
  // state empties it before handing over to the next.
  std::string buffer_;
  // A second '@' makes the earlier '@' part of the userinfo, so the newly buffered text is
  // prefixed with "%40": "a@b@c" gives username "a%40b" and host "c".
  bool at_sign_seen_ = false;
  // Colons between '[' and ']' belong to an IPv6 address and do not start a port.
  bool inside_brackets_ = false;
  // Only the first ':' in the userinfo splits the username from the password; any later ':' is
  // encoded into the password.
  bool password_token_seen_ = false;
};

void Parser::shorten_path() {
  if (url_.scheme == "file" && segments_.size() == 1 && is_normalized_windows_drive_letter(segments_[0])) return;
  if (!segments_.empty()) segments_.pop_back();
}

// The path state at a segment end (EOF, '/', a special '\', '?' or '#').
void Parser::end_path_segment(int c) {
  // ".." always pops a segment; when no slash follows it, an empty segment is pushed so the path
  // keeps its trailing slash. For example, segments [a, b] with ".." at EOF become [a, ""], which
  // serializes as "/a/".
  const bool slash = special_slash(c);
  if (is_double_dot(buffer_)) {
    shorten_path();
    if (!slash) segments_.emplace_back();
  } else if (is_single_dot(buffer_) && !slash) {
    segments_.emplace_back();
  } else if (!is_single_dot(buffer_)) {
    // Only the first segment of a file path is normalized, so "C|" becomes "C:".
    if (url_.scheme == "file" && segments_.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
    segments_.push_back(std::move(buffer_));
  }
  // Clears buffer_ even after the move above, leaving it empty for the next segment.
  buffer_.clear();
}

text::Result<Url, Failure> Parser::run() {
  State state = State::scheme_start;
  const auto n = static_cast<std::ptrdiff_t>(s_.size());
  // p runs up to and including n, so every state sees kEof once. A state that does --p has the
  // same byte read again by the next state, and that includes kEof.
  for (std::ptrdiff_t p = 0;; ++p) {
    const int c = at(p);
    switch (state) {
      case State::scheme_start:
        // The first byte must be a letter, so "1http:x" and "/path" fail here.
        if (!is_alpha(c)) return unexpected(Failure::relative_without_base);  // no scheme, no base
        buffer_.push_back(text::ascii_lower(static_cast<char>(c)));
        state = State::scheme;
        break;

      case State::scheme:
        // Scheme bytes are lower-cased as they are read: "HTTP:" gives "http".
        if (is_alpha(c) || text::is_ascii_digit(static_cast<char>(c)) || c == '+' || c == '-' || c == '.') {
          buffer_.push_back(text::ascii_lower(static_cast<char>(c)));
        } else if (c == ':') {
          url_.scheme = std::move(buffer_);
          buffer_.clear();
          scheme_info_ = find_special(url_.scheme);
          special_ = scheme_info_ != nullptr;
          if (url_.scheme == "file") {
            state = State::file;
          } else if (special_) {
            state = State::special_authority_slashes;
          } else if (remaining_starts_with(p, '/')) {
            state = State::path_or_authority;
            ++p;
          } else {
            // With no slash after the colon, the rest is one opaque text: "mailto:x" gets the path
            // "x".
            url_.opaque_path = true;
            state = State::opaque_path;
          }
        } else {
          // The standard starts over in the no-scheme state, which fails
          // without a base.
          return unexpected(Failure::relative_without_base);
        }
        break;

      case State::special_authority_slashes:
        state = State::special_authority_ignore_slashes;
        // When "//" follows, both slashes are consumed; otherwise --p makes the ignore-slashes
        // state read the byte again.
        if (c == '/' && remaining_starts_with(p, '/'))
          ++p;
        else
          --p;
        break;

      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = State::authority;
          --p;
        }
        break;

      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
        } else {
          state = State::path;
          --p;
        }
        break;

      case State::authority:
        if (c == '@') {
          if (at_sign_seen_) buffer_.insert(0, "%40");
          at_sign_seen_ = true;
          // Each '@' flushes the buffered text into the userinfo, encoded byte by byte; the text
          // after the last '@' is what remains for the host.
          for (char b : buffer_) {
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            append_percent_encoded(password_token_seen_ ? url_.password : url_.username, static_cast<unsigned char>(b),
                                   EncodeSet::userinfo);
          }
          buffer_.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
          if (at_sign_seen_ && buffer_.empty()) return unexpected(Failure::empty_host);  // host-missing
          p -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state = State::host;
        } else {
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::host:
        // "[::1]:80" splits at the last colon only, because the earlier colons fall inside the
        // brackets.
        if (c == ':' && !inside_brackets_) {
          if (buffer_.empty()) return unexpected(Failure::empty_host);  // host-missing
          auto host = host_of_buffer();
          if (!host) return unexpected(host.error());
          url_.host = std::move(*host);
          buffer_.clear();
          state = State::port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
          // Steps back so that path_start reads the terminator again.
          --p;
          if (special_ && buffer_.empty()) return unexpected(Failure::empty_host);  // host-missing
          auto host = host_of_buffer();
          if (!host) return unexpected(host.error());
          url_.host = std::move(*host);
          buffer_.clear();
          state = State::path_start;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::port:
        if (text::is_ascii_digit(static_cast<char>(c))) {
          buffer_.push_back(static_cast<char>(c));
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special_ && c == '\\')) {
          if (!buffer_.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer_) {
              // Checking after each digit keeps the uint32_t from overflowing. "0080" gives 80,
              // and "65536" fails.
              port = port * 10 + static_cast<std::uint32_t>(d - '0');
              if (port > 65535) return unexpected(Failure::invalid_port);  // port-out-of-range
            }
            if (!(scheme_info_ && scheme_info_->default_port == port)) url_.port = static_cast<std::uint16_t>(port);
            buffer_.clear();
          }
          state = State::path_start;
          --p;
        } else {
          // Any other byte, as in "h:8a", fails the port.
          return unexpected(Failure::invalid_port);  // port-invalid
        }
        break;

      case State::file:
      case State::file_slash:
        // Only the first file state sets the empty host. "file:x" and "file:/x" go to the path
        // with that empty host, and only a second slash reaches file_host.
        if (state == State::file) url_.host.kind = HostKind::empty;
        if (c == '/' || c == '\\') {
          state = state == State::file ? State::file_slash : State::file_host;
        } else {
          state = State::path;
          --p;
        }
        break;

      case State::file_host:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --p;
          if (is_windows_drive_letter(buffer_)) {
            // "file://C:/": the drive letter is the first path segment; the
            // buffer carries it into the path state.
            state = State::path;
          } else if (buffer_.empty()) {
            url_.host = Host{HostKind::empty, "", 0, {}};
            state = State::path_start;
          } else {
            auto host = host_of_buffer();
            if (!host) return unexpected(host.error());
            if (host->serialized == "localhost") host = Host{HostKind::empty, "", 0, {}};
            url_.host = std::move(*host);
            buffer_.clear();
            state = State::path_start;
          }
        } else {
          buffer_.push_back(static_cast<char>(c));
        }
        break;

      case State::path_start:
        if (special_) {
          state = State::path;
          if (c != '/' && c != '\\') --p;
        } else if (c == '?' || c == '#') {
          state = begin_query_or_fragment(c);
        } else if (c != kEof) {
          state = State::path;
          if (c != '/') --p;
        }
        break;

      case State::path:
        if (c == kEof || special_slash(c) || c == '?' || c == '#') {
          end_path_segment(c);
          if (c == '?' || c == '#') state = begin_query_or_fragment(c);
        } else {
          // Path bytes are encoded as they are buffered, so end_path_segment sees the encoded
          // text.
          append_percent_encoded(buffer_, static_cast<unsigned char>(c), EncodeSet::path);
        }
        break;

      case State::opaque_path:
        if (c == '?' || c == '#') {
          state = begin_query_or_fragment(c);
        } else if (c == ' ') {
          // A space right before '?' or '#' is encoded, so that the opaque
          // path does not end in a space that serializing would hide.
          const int next = at(p + 1);
          url_.path += (next == '?' || next == '#') ? "%20" : " ";
        } else if (c != kEof) {
          // Opaque paths encode only C0 controls and bytes from 0x7F up.
          append_percent_encoded(url_.path, static_cast<unsigned char>(c), EncodeSet::c0_control);
        }
        break;

      case State::query:
        if (c == '#') {
          state = begin_query_or_fragment(c);
        } else if (c != kEof) {
          // Special schemes also encode '\'' in the query.
          append_percent_encoded(*url_.query, static_cast<unsigned char>(c),
                                 special_ ? EncodeSet::special_query : EncodeSet::query);
        }
        break;

      case State::fragment:
        if (c != kEof) append_percent_encoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
        break;
    }
    // p >= n only after the kEof step has run in a state that did not step back.
    if (p >= n) break;
  }

  // Segments [a, ""] give "/a/", and no segments give an empty path.
  if (!url_.opaque_path) {
    for (const auto& segment : segments_) {
      url_.path.push_back('/');
      url_.path += segment;
    }
  }
  return std::move(url_);
}

}  // namespace

bool Url::is_special() const { return find_special(scheme) != nullptr; }

bool is_exact_loopback_host(const Host& host) {
  switch (host.kind) {
    case HostKind::domain: return host.serialized == "localhost";
    case HostKind::ipv4: return host.ipv4 == 0x7F000001U;
    case HostKind::ipv6: return host.ipv6 == kIpv6Loopback;
    default: return false;
  }
}

// Trimming and removing tabs and newlines happen before parsing, so no state ever tests for them.
text::Result<Url> parse_url(std::string_view input) {
  // Leading and trailing C0 controls and spaces go; tabs and newlines go
  // wherever they stand.
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char c : input)
    if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);

  auto result = Parser(std::move(cleaned)).run();
  // The failure code becomes one of the fixed texts listed in url.h.
  if (!result) return unexpected(std::string(failure_text(result.error())));
  return std::move(*result);
}

std::string serialize_url(const Url& u) {
  std::string out = u.scheme;
  out.push_back(':');
  if (u.host.kind != HostKind::none) {
    out += "//";
    if (!u.username.empty() || !u.password.empty()) {
      out += u.username;
      if (!u.password.empty()) {
        out.push_back(':');
        out += u.password;
      }
      out.push_back('@');
    }
    out += u.host.serialized;
    if (u.port) {
      out.push_back(':');
      out += std::to_string(*u.port);
    }
  } else if (!u.opaque_path && u.path.starts_with("//")) {
    // Without the "/." the first empty segment would read back as a host.
    out += "/.";
  }
  out += u.path;
  if (u.query) {
    out.push_back('?');
    out += *u.query;
  }
  if (u.fragment) {
    out.push_back('#');
    out += *u.fragment;
  }
  return out;
}

}  // namespace url
