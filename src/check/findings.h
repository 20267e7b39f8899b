#pragma once
// Findings as data: each kind of finding is one FindingRow (its code, the
// form of its message and of its help), kept in the tables of the unit that
// reports it, and every finding is appended through push_finding. A form's
// "{}" stands for the values given with the finding, in order: the
// message's first, then the help's. Three kinds of finding have a reporter
// of their own: a file that does not read, fields a mapping does not allow,
// and values of the wrong kind.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "check/context.h"
#include "json/value.h"
#include "records/records.h"

namespace check {

struct FindingRow {
  std::string_view code;
  std::string_view message_form;
  std::string_view help;  // empty: the finding carries no help

  // Another form of the same code: each code is written out in one row, and
  // its other forms are variants of that row.
  constexpr FindingRow variant(std::string_view other_message_form, std::string_view other_help) const {
    return {code, other_message_form, other_help};
  }
};

// Appends one finding. The message and help are worded only when the report
// keeps the finding; past its bound the finding is only counted.
void push_finding(CheckContext& ctx, const FindingRow& row, std::string_view path, std::optional<records::Span> span,
                  std::initializer_list<std::string_view> values = {});
inline void push_finding(CheckContext& ctx, const FindingRow& row, std::string_view path,
                         std::initializer_list<std::string_view> values = {}) {
  push_finding(ctx, row, path, std::nullopt, values);
}

// The finding of row with its forms filled, whether or not a report keeps it.
records::Diagnostic word_finding(const FindingRow& row, std::string_view path, std::optional<records::Span> span,
                                 std::initializer_list<std::string_view> values);

// Appends the finding that counts the findings left out, when there are
// any; the last step of a check.
void finish_diagnostics(CheckContext& ctx);

// The document of a YAML or JSON file, or nothing once the reader's failure
// is reported as one finding of row: the failure's text fills the form, and
// its line and column, where the reader knows them, are the span.
std::optional<json::JsonValue> read_yaml_or_report(CheckContext& ctx, const FindingRow& row, std::string_view path,
                                                   std::string_view content);
std::optional<json::JsonValue> read_json_or_report(CheckContext& ctx, const FindingRow& row, std::string_view path,
                                                   std::string_view content);

// One finding of row per key of mapping outside allowed, in the mapping's
// key order. The forms' values are the subject when one is given, the key,
// and the allowed fields joined by ", " (a form uses as many of them as it
// has "{}").
void report_unknown_fields(CheckContext& ctx, const FindingRow& row, std::string_view path,
                           const json::JsonObject& mapping, std::span<const std::string_view> allowed,
                           std::optional<std::string_view> subject = std::nullopt);

// The kinds of value a field can be required to hold. A non-blank string has
// a character that is not Unicode white space; a non-blank string array is a
// sequence (empty or not) of them.
enum class ValueKind { object, array, boolean, string, non_blank_string, non_blank_string_array };

bool holds_kind(const json::JsonValue& value, ValueKind kind);

// One finding of row when value does not hold kind; true when it reported.
// The values fill the row's forms as in push_finding.
bool report_wrong_kind(CheckContext& ctx, const FindingRow& row, std::string_view path, const json::JsonValue& value,
                       ValueKind kind, std::initializer_list<std::string_view> values = {});
// The same for an optional field: an absent one (nullptr) is not reported.
bool report_wrong_kind(CheckContext& ctx, const FindingRow& row, std::string_view path, const json::JsonValue* value,
                       ValueKind kind, std::initializer_list<std::string_view> values = {});
// The same for a field that must be there: an absent one (nullptr) is
// reported alike.
bool report_missing_or_wrong_kind(CheckContext& ctx, const FindingRow& row, std::string_view path,
                                  const json::JsonValue* value, ValueKind kind,
                                  std::initializer_list<std::string_view> values = {});

}  // namespace check
