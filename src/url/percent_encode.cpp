// Percent-encode sets as 128-bit tables (bytes from 0x80 up are always in)
// and the percent-decoder.

#include "url/percent_encode.h"

#include <array>

#include "text/ascii.h"

namespace url {
namespace {

using Table = std::array<bool, 128>;

// Takes the table by value and returns the copy with every byte of extra set, so each set is built
// from the one before without changing it; with(kQuery, "'") gives kSpecialQuery.
constexpr Table with(Table t, std::string_view extra) {
  for (char c : extra) t[static_cast<unsigned char>(c)] = true;
  return t;
}

// Marks 0x00 to 0x1F and 0x7F; bytes from 0x80 up have no entry here, because in_encode_set
// answers for them before it looks at a table.
constexpr Table c0_control_table() {
  Table t{};
  for (int i = 0; i < 0x20; ++i) t[i] = true;
  t[0x7F] = true;  // greater than U+007E
  return t;
}

// WHATWG URL, "percent-encoded bytes": each set extends the one before it.
constexpr Table kC0Control = c0_control_table();
constexpr Table kFragment = with(kC0Control, " \"<>`");
constexpr Table kQuery = with(kC0Control, " \"#<>");
constexpr Table kSpecialQuery = with(kQuery, "'");
constexpr Table kPath = with(kQuery, "?^`{}");
constexpr Table kUserinfo = with(kPath, "/:;=@[\\]|");

// userinfo falls through to the return after the switch, so any value outside the listed cases
// also gets the widest set, kUserinfo.
constexpr const Table& table_of(EncodeSet set) {
  switch (set) {
    case EncodeSet::c0_control: return kC0Control;
    case EncodeSet::fragment: return kFragment;
    case EncodeSet::query: return kQuery;
    case EncodeSet::special_query: return kSpecialQuery;
    case EncodeSet::path: return kPath;
    case EncodeSet::userinfo: break;
  }
  return kUserinfo;
}

}  // namespace

// The b >= 0x80 test comes first, so the table is only indexed with 0 to 127.
bool in_encode_set(unsigned char b, EncodeSet set) { return b >= 0x80 || table_of(set)[b]; }

void append_percent_encoded(std::string& out, unsigned char b, EncodeSet set) {
  if (!in_encode_set(b, set)) {
    out.push_back(static_cast<char>(b));
    return;
  }
  // The high nibble picks the first digit and the low nibble the second: 0x20 gives "%20" and 0xE9
  // gives "%E9".
  static constexpr char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 0xF]);
}

std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // i + 2 < s.size() ensures both digits exist. "%41" becomes "A", while "%4" at the end, "%zz"
    // and a lone trailing '%' are copied unchanged.
    if (s[i] == '%' && i + 2 < s.size() && text::hex_value(s[i + 1]) >= 0 && text::hex_value(s[i + 2]) >= 0) {
      out.push_back(static_cast<char>(text::hex_value(s[i + 1]) * 16 + text::hex_value(s[i + 2])));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace url
