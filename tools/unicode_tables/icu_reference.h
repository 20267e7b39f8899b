#pragma once
// What the tables of src/text/unicode_tables.inc hold, in ICU's terms: the
// generator (gen.cpp) writes them from these definitions, and the text tests
// and the lower-case benchmark compare the text layer with them.

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>

#include <string>
#include <string_view>

namespace icu_reference {

// General category Cc, Cf, Cs, Co, Cn, Zl or Zp, or Zs other than U+0020.
inline bool is_non_printable(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    case U_SPACE_SEPARATOR: return c != U' ';
    default: return false;
  }
}

// One range table: its name in unicode_tables.inc and its members.
struct Property {
  const char* table;
  const char* what;
  bool (*contains)(UChar32);
};

template <UProperty p>
bool has(UChar32 c) {
  return u_hasBinaryProperty(c, p);
}

inline constexpr Property kProperties[] = {
    {"kNonPrintable", "General categories Cc, Cf, Cs, Co, Cn, Zl, Zp, and Zs without U+0020.", is_non_printable},
    {"kGraphemeExtend", "Grapheme_Extend.", has<UCHAR_GRAPHEME_EXTEND>},
    {"kWhiteSpace", "White_Space.", has<UCHAR_WHITE_SPACE>},
    {"kCased", "Cased.", has<UCHAR_CASED>},
    {"kCaseIgnorable", "Case_Ignorable.", has<UCHAR_CASE_IGNORABLE>},
};

// The full lower-case form in the root locale; false when ICU fails.
inline bool to_lower(std::string_view s, std::string& out) {
  out.clear();
  out.reserve(s.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(s.data(), static_cast<int32_t>(s.size())), sink, nullptr, status);
  return U_SUCCESS(status);
}

}  // namespace icu_reference
