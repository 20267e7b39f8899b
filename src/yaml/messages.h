/*
 * Keeps the failure texts of the YAML reader and writer as constexpr string views that need no
 * allocation until a failure is built from one. Limit pairs the name of a setting with the noun
 * for what it counts. Each cold builder returns a fresh std::string: the Limit overload of
 * budget_breached unpacks its pair into the four-argument form, and the other builders splice in
 * numbers with std::to_string or copy the given text as it is. Nothing here keeps state, so any
 * stage may call any of these in any order.
 */
#pragma once
// Every failure text of the YAML reader and writer, in one place. Syntax
// messages name one kind of malformed text each; the messages that carry
// counts or quote the text are built by the functions at the end.

#include <cstdint>
#include <string>
#include <string_view>

namespace yaml::msg {

// Structure and type.
inline constexpr std::string_view kUnexpectedEndOfInput = "unexpected end of input";
// Carries its own remedy: reading the text as a stream of several documents accepts what this
// message refuses.
inline constexpr std::string_view kMultipleDocuments =
    "multiple YAML documents detected; read the text as a stream of several documents to accept more than one";
inline constexpr std::string_view kMergeValue = "YAML merge value must be mapping or sequence of mappings";
inline constexpr std::string_view kInvalidBinary = "invalid !!binary base64";
// Names binary_text_as_is, the YamlParseOptions switch that keeps !!binary text as written; that
// switch is off by default.
inline constexpr std::string_view kBinaryNotUtf8 =
    "!!binary decoded bytes are not valid UTF-8; set binary_text_as_is to keep the !!binary text as written";
inline constexpr std::string_view kIncludeScalar = "No include resolver set for parser stack.";
inline constexpr std::string_view kIncludeForm = "!include currently only supports the scalar form: !include <path>";
inline constexpr std::string_view kUnknownAnchor = "while parsing node, found unknown anchor";
// Fixed text in the same 'invalid type: X, expected Y' shape that invalid_type builds, with the
// remedy of declaring the field optional added at the end.
inline constexpr std::string_view kNullAsText =
    "invalid type: null, expected a string (a null cannot be read as text; declare the field optional to accept a "
    "null)";
inline constexpr std::string_view kUnexpectedEvent = "unexpected event";
// What invalid_type() below says was expected, for the untyped reader.
inline constexpr std::string_view kExpectedString = "a string";
inline constexpr std::string_view kExpectedMap = "a map";

// Limits.
inline constexpr std::string_view kRecursionLimit = "recursion limit exceeded";
inline constexpr std::string_view kCommentRun = "too many consecutive comments before resolving collection entry";
inline constexpr std::string_view kSimpleKeyExpected = "simple key expected ':'";

// A counted limit as its budget failure names it: the setting and what it
// counts.
struct Limit {
  // The option's name as YamlLimits or YamlParseOptions spells it, so the message points at the
  // setting to raise.
  std::string_view setting;
  // A plural noun placed after the count, as in '1000001 events'.
  std::string_view counted;
};
// Traced: budget_breached(kEvents, 1000000, 1000001) gives 'budget breached: event_limit of
// 1000000 exceeded (1000001 events)'.
inline constexpr Limit kEvents{"event_limit", "events"};
inline constexpr Limit kDocuments{"document_limit", "documents"};
inline constexpr Limit kNodes{"node_limit", "nodes"};
inline constexpr Limit kAliases{"alias_limit", "aliases"};
inline constexpr Limit kAnchors{"anchor_limit", "anchors"};
inline constexpr Limit kMergeKeys{"merge_key_limit", "merge keys"};
inline constexpr Limit kScalarBytes{"scalar_byte_limit", "scalar bytes"};
inline constexpr Limit kTagBytes{"tag_byte_limit", "tag bytes"};
inline constexpr Limit kCommentBytes{"comment_byte_limit", "comment bytes"};
inline constexpr Limit kNestingDepth{"nesting_depth_limit", "nested collections"};
// anchor_expansion_limit is a field of YamlParseOptions and not of YamlLimits, so
// YamlLimits::none() and limits_present off leave it as it was; its default is already the largest
// uint64_t.
inline constexpr Limit kAnchorExpansions{"anchor_expansion_limit", "expansions of one anchor"};

// Writing.
inline constexpr std::string_view kWriteNonFinite = "a non-finite number cannot be written as YAML";
inline constexpr std::string_view kWriteNotUtf8 = "a text that is not UTF-8 cannot be written as YAML";

// Syntax.
inline constexpr std::string_view kColonBeforeFlowStart = "':' may not precede any of `[{` in flow mapping";
inline constexpr std::string_view kColonNeedsSpace = "':' must be followed by a valid YAML whitespace";
inline constexpr std::string_view kPlainDashFlow = "plain scalar cannot start with '-' followed by ,[]{}";
inline constexpr std::string_view kHandleNotDeclared = "the handle wasn't declared";
inline constexpr std::string_view kBlockCollectionDash =
    "while parsing a block collection, did not find expected '-' indicator";
inline constexpr std::string_view kFlowMappingSeparator =
    "while parsing a flow mapping, did not find expected ',' or '}'";
inline constexpr std::string_view kFlowSequenceSeparator = "while parsing a flow sequence, expected ',' or ']'";
inline constexpr std::string_view kTagDirectiveBang = "while parsing a tag directive, did not find expected '!'";
inline constexpr std::string_view kYamlDirectiveDigit =
    "while scanning a YAML directive, did not find expected digit or '.' character";
inline constexpr std::string_view kTagBang = "while scanning a tag, did not find expected '!'";
inline constexpr std::string_view kVerbatimTagEnd = "while scanning a verbatim tag, did not find the expected '>'";
inline constexpr std::string_view kDashOnlyInBlock = "\"-\" is only valid inside a block";
inline constexpr std::string_view kBomInDocument = "a BOM must not appear inside a document";
inline constexpr std::string_view kBlockScalarTab = "a block scalar content cannot start with a tab";
inline constexpr std::string_view kBlockEntryNotAllowed = "block sequence entries are not allowed in this context";
inline constexpr std::string_view kCommentIntercepting = "comment intercepting the multiline text";
inline constexpr std::string_view kCommentNeedsSpace = "comments must be separated from other tokens by whitespace";
inline constexpr std::string_view kExpectedDocumentStart = "did not find expected <document start>";
// process_directives in parser.cpp refuses with this when one document's directives hold a second
// %YAML; the check starts over for each document.
inline constexpr std::string_view kDuplicateVersion = "duplicate version directive";
inline constexpr std::string_view kExpectedWhitespace = "expected whitespace";
inline constexpr std::string_view kContentAfterDocumentEnd = "invalid content after document end marker";
inline constexpr std::string_view kInvalidGlobalTagChar = "invalid global tag character";
inline constexpr std::string_view kFlowIndentation = "invalid indentation in flow construct";
inline constexpr std::string_view kQuotedIndentation = "invalid indentation in multiline quoted scalar";
inline constexpr std::string_view kInvalidIndentation = "invalid indentation";
inline constexpr std::string_view kTrailingAfterDouble = "invalid trailing content after double-quoted scalar";
inline constexpr std::string_view kTrailingAfterSingle = "invalid trailing content after single-quoted scalar";
inline constexpr std::string_view kKeyNotAllowed = "mapping keys are not allowed in this context";
inline constexpr std::string_view kValueNotAllowed = "mapping values are not allowed in this context";
inline constexpr std::string_view kMisplacedBracket = "misplaced bracket";
inline constexpr std::string_view kDirectiveNeedsDocumentEnd = "missing explicit document end marker before directive";
inline constexpr std::string_view kSimpleKeyNoLongerValid = "simple key is no longer valid";
inline constexpr std::string_view kTabIndentation = "tab cannot be used as indentation";
inline constexpr std::string_view kTabsInContext = "tabs disallowed in this context";
inline constexpr std::string_view kTabsBlockIndentation = "tabs disallowed within this context (block indentation)";
inline constexpr std::string_view kDuplicateTagDirective =
    "the TAG directive must only be given at most once per handle in the same document";
inline constexpr std::string_view kUnclosedQuote = "unclosed quote";
inline constexpr std::string_view kEofBlockMapping = "unexpected EOF while parsing a block mapping";
inline constexpr std::string_view kEofBlockSequence = "unexpected EOF while parsing a block sequence";
inline constexpr std::string_view kEofFlowMapping = "unexpected EOF while parsing a flow mapping";
inline constexpr std::string_view kEofFlowSequence = "unexpected EOF while parsing a flow sequence";
inline constexpr std::string_view kEofImplicitFlowMapping = "unexpected EOF while parsing an implicit flow mapping";
inline constexpr std::string_view kUnexpectedEof = "unexpected eof";
// process_directives accepts any %YAML whose major number is 1, whatever its minor number.
inline constexpr std::string_view kUnsupportedMajor = "unsupported YAML major version";
inline constexpr std::string_view kBlockMappingKey = "while parsing a block mapping, did not find expected key";
inline constexpr std::string_view kNodeContent = "while parsing a node, did not find expected node content";
inline constexpr std::string_view kEscapeLowSurrogateHex =
    "while parsing a quoted scalar, did not find expected hexadecimal number for low surrogate";
inline constexpr std::string_view kEscapeHex =
    "while parsing a quoted scalar, did not find expected hexadecimal number";
inline constexpr std::string_view kEscapeHighSurrogate =
    "while parsing a quoted scalar, found high surrogate without following low surrogate";
inline constexpr std::string_view kEscapeInvalidCode =
    "while parsing a quoted scalar, found invalid Unicode character escape code";
inline constexpr std::string_view kEscapeInvalidLow = "while parsing a quoted scalar, found invalid low surrogate";
inline constexpr std::string_view kEscapeUnknown = "while parsing a quoted scalar, found unknown escape character";
inline constexpr std::string_view kEscapeUnpairedLow = "while parsing a quoted scalar, found unpaired low surrogate";
inline constexpr std::string_view kTagUri = "while parsing a tag, did not find expected tag URI";
inline constexpr std::string_view kTagLeadingByte = "while parsing a tag, found an incorrect leading UTF-8 byte";
inline constexpr std::string_view kTagTrailingByte = "while parsing a tag, found an incorrect trailing UTF-8 byte";
inline constexpr std::string_view kTagInvalidCodepoint = "while parsing a tag, found an invalid UTF-8 codepoint";
inline constexpr std::string_view kTagInvalidEscape = "while parsing a tag, found an invalid escape sequence";
inline constexpr std::string_view kTagDirectiveSpace =
    "while scanning TAG, did not find expected whitespace or line break";
inline constexpr std::string_view kYamlDirectiveVersion =
    "while scanning a YAML directive, did not find expected version number";
inline constexpr std::string_view kYamlDirectiveLong =
    "while scanning a YAML directive, found extremely long version number";
inline constexpr std::string_view kBlockScalarHeader =
    "while scanning a block scalar, did not find expected comment or line break";
// The YAML indentation indicator is a digit from 1 to 9, so a 0 gets its own message.
inline constexpr std::string_view kBlockScalarZero =
    "while scanning a block scalar, found an indentation indicator equal to 0";
inline constexpr std::string_view kDirectiveName = "while scanning a directive, could not find expected directive name";
inline constexpr std::string_view kDirectiveEnd =
    "while scanning a directive, did not find expected comment or line break";
inline constexpr std::string_view kDirectiveNameChar =
    "while scanning a directive, found unexpected non-alphabetical character";
inline constexpr std::string_view kPlainTab = "while scanning a plain scalar, found a tab";
inline constexpr std::string_view kQuotedDocumentIndicator =
    "while scanning a quoted scalar, found unexpected document indicator";
inline constexpr std::string_view kTagEnd = "while scanning a tag, did not find expected whitespace or line break";
inline constexpr std::string_view kAnchorName =
    "while scanning an anchor or alias, did not find expected alphabetic or numeric character";
inline constexpr std::string_view kBlockScalarIndent = "wrongly indented line in block scalar";

// The messages built from counts and texts. A read meets at most one, so
// they stay out of line (cold), off the paths that read good text.

// "budget breached: <setting> of <limit> exceeded (<count> <counted>)".
[[gnu::cold, gnu::noinline]]
inline std::string budget_breached(std::string_view setting, std::uint64_t limit, std::uint64_t count,
                                   std::string_view counted) {
  // Appended piece by piece into one string. Traced: budget_breached("node_limit", 250000, 250001,
  // "nodes") gives 'budget breached: node_limit of 250000 exceeded (250001 nodes)'.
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
// Forwards both names of a Limit, so the setting and its noun always come from the same pair.
[[gnu::cold, gnu::noinline]]
inline std::string budget_breached(Limit which, std::uint64_t limit, std::uint64_t count) {
  return budget_breached(which.setting, limit, count, which.counted);
}

[[gnu::cold, gnu::noinline]]
inline std::string alias_ratio_breached(std::uint64_t factor, std::uint64_t aliases, std::uint64_t anchors) {
  // Traced with factor 10, 120 aliases and 11 anchors: 'budget breached: alias_ratio_factor of 10
  // aliases per anchor exceeded (120 aliases for 11 anchors)'. This is a case Parser::run refuses,
  // because 120 is more than 10 × 11 = 110.
  return "budget breached: alias_ratio_factor of " + std::to_string(factor) + " aliases per anchor exceeded (" +
         std::to_string(aliases) + " aliases for " + std::to_string(anchors) + " anchors)";
}

[[gnu::cold, gnu::noinline]]
inline std::string replayed_events_exceeded(std::uint64_t replayed, std::uint64_t limit) {
  // The ' > ' between the two numbers states the comparison that failed: the replayed count is
  // already past the limit when this message is built.
  return "alias replay limit exceeded: total_replayed_events=" + std::to_string(replayed) + " > " +
         std::to_string(limit);
}

[[gnu::cold, gnu::noinline]]
inline std::string replay_depth_exceeded(std::uint64_t depth, std::uint64_t limit) {
  return "alias replay stack depth exceeded: depth=" + std::to_string(depth) + " > " + std::to_string(limit);
}

[[gnu::cold, gnu::noinline]]
inline std::string duplicate_key(std::string_view key) {
  // The key is copied as given, with no quoting or escaping, so a key that holds a newline or a
  // colon appears in the message exactly as written.
  std::string m = "duplicate mapping key: ";
  m += key;
  m += " (a key may be given once per mapping; duplicate_key_rule is set to refuse repeated keys)";
  return m;
}

[[gnu::cold, gnu::noinline]]
inline std::string non_finite_float(std::string_view text) {
  // The text goes between backticks as it was read, so the message shows the exact spelling that
  // was refused.
  std::string m = "non-finite float `";
  m += text;
  m += "` (refuse_untyped_non_finite refuses infinities and NaN in untyped values; quote the value to read it as text)";
  return m;
}

// "invalid type: <the value found>, expected <what was expected>".
[[gnu::cold, gnu::noinline]]
inline std::string invalid_type(std::string_view found, std::string_view expected) {
  // found comes first and expected after it. With kExpectedMap as expected, the tail reads
  // 'expected a map'.
  std::string m = "invalid type: ";
  m += found;
  m += ", expected ";
  m += expected;
  return m;
}

// The offending bytes of the input, each as \xHH.
[[gnu::cold, gnu::noinline]]
inline std::string unexpected_character(std::string_view bytes) {
  // The sixteen hex digits in order, indexed by a nibble. The array's seventeenth char is the
  // terminating NUL, and no nibble reaches it.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string m = "unexpected character: `";
  for (char b : bytes) {
    // Cast first so that a byte above 0x7F becomes 128 to 255; shifting a negative signed char
    // would not give a nibble from 0 to 15.
    auto c = static_cast<unsigned char>(b);
    m += "\\x";
    // Traced for the byte 0xC3: c >> 4 is 12, which gives 'c', and c & 0xF is 3, which gives '3',
    // so the byte is written as \xc3.
    m += kHex[c >> 4];
    m += kHex[c & 0xF];
  }
  m += '\'';
  return m;
}

[[gnu::cold, gnu::noinline]]
inline std::string write_too_long(std::uint64_t byte_limit) {
  // byte_limit is the limit and not the size the text reached, so the message says only which
  // bound was passed.
  return "the YAML text exceeds the limit of " + std::to_string(byte_limit) + " bytes";
}

}  // namespace yaml::msg
