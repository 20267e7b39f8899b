// The one way a finding row becomes a diagnostic, the notice of those left
// out, and the reporters of a file that does not read, of fields a mapping
// does not allow and of values of the wrong kind.

#include "check/findings.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "json/reader.h"
#include "yaml/options.h"
#include "yaml/reader.h"

namespace check {

namespace {

constexpr FindingRow kDiagnosticsTruncated{
    "recipe.diagnostics_truncated",
    "Recipe check left out {} further {} once the report reached its limit of {} diagnostics or {} bytes of "
    "diagnostic text",
    "fix the reported problems and check again"};

// Replaces each "{}" of form with the next value while values remain.
std::string fill_form(std::string_view form, const std::string_view*& value, const std::string_view* end) {
  std::string out;
  for (auto at = form.find("{}"); at != std::string_view::npos && value != end; at = form.find("{}")) {
    out += form.substr(0, at);
    out += *value++;
    form.remove_prefix(at + 2);
  }
  out += form;
  return out;
}

// A form with its "{}" replaced by values, as the pieces that make the text
// one after the other: the form's parts and the values between them. Forms
// take a few values, so the pieces fit in place; a form that would need
// more is filled into one text instead.
class FilledForm {
 public:
  FilledForm(std::string_view form, const std::string_view*& value, const std::string_view* end) {
    for (auto at = form.find("{}"); at != std::string_view::npos && value != end; at = form.find("{}")) {
      if (count_ + 3 > kMaxPieces) {
        for (std::size_t i = 0; i < count_; ++i) joined_ += pieces_[i];
        joined_ += fill_form(form, value, end);
        pieces_[0] = joined_;
        count_ = 1;
        return;
      }
      pieces_[count_++] = form.substr(0, at);
      pieces_[count_++] = *value++;
      form.remove_prefix(at + 2);
    }
    pieces_[count_++] = form;
  }
  FilledForm(const FilledForm&) = delete;
  FilledForm& operator=(const FilledForm&) = delete;

  std::span<const std::string_view> pieces() const { return {pieces_.data(), count_}; }

 private:
  static constexpr std::size_t kMaxPieces = 16;
  std::array<std::string_view, kMaxPieces> pieces_;
  std::size_t count_ = 0;
  std::string joined_;
};

}  // namespace

records::Diagnostic word_finding(const FindingRow& row, std::string_view path, std::optional<records::Span> span,
                                 std::initializer_list<std::string_view> values) {
  const std::string_view* value = values.begin();
  std::string message = fill_form(row.message_form, value, values.end());
  std::optional<std::string> help;
  if (!row.help.empty()) help = fill_form(row.help, value, values.end());
  return records::Diagnostic{std::string(row.code), std::string(path), span, std::move(message), std::move(help)};
}

// The finding goes into the report's text as it is worded, without a
// record or a message text of its own.
void push_finding(CheckContext& ctx, const FindingRow& row, std::string_view path, std::optional<records::Span> span,
                  std::initializer_list<std::string_view> values) {
  append_diagnostic(ctx, [&](std::string& out) {
    const std::string_view* value = values.begin();
    const FilledForm message(row.message_form, value, values.end());
    if (row.help.empty()) return records::write_diagnostic_json(out, row.code, path, span, message.pieces(), nullptr);
    const FilledForm help(row.help, value, values.end());
    const std::span<const std::string_view> help_pieces = help.pieces();
    records::write_diagnostic_json(out, row.code, path, span, message.pieces(), &help_pieces);
  });
}

void finish_diagnostics(CheckContext& ctx) {
  const std::uint64_t left_out = ctx.left_out_findings;
  if (left_out == 0) return;
  const DiagnosticLimits& limits = ctx.diagnostic_limits;
  // The notice itself is never left out.
  ctx.diagnostics.push_back(word_finding(kDiagnosticsTruncated, "recipe", std::nullopt,
                                         {std::to_string(left_out), left_out == 1 ? "finding" : "findings",
                                          std::to_string(limits.max_count), std::to_string(limits.max_text_bytes)}));
}

std::optional<json::JsonValue> read_yaml_or_report(CheckContext& ctx, const FindingRow& row, std::string_view path,
                                                   std::string_view content) {
  auto read = yaml::read_yaml_value(content, yaml::default_yaml_options(), ctx.yaml_scratch);
  if (read) return std::move(*read);
  // The span is the failure's own position, the one its text shows as
  // "line {} column {}".
  const yaml::Error& error = read.error();
  std::optional<records::Span> span;
  if (error.mark) span = records::Span{error.mark->line, error.mark->column};
  push_finding(ctx, row, path, span, {yaml::yaml_error_text(error, content)});
  return std::nullopt;
}

std::optional<json::JsonValue> read_json_or_report(CheckContext& ctx, const FindingRow& row, std::string_view path,
                                                   std::string_view content) {
  auto read = json::read_json_value(content);
  if (read) return std::move(*read);
  const json::JsonError& error = read.error();
  std::optional<records::Span> span;
  if (error.line != 0) span = records::Span{error.line, error.column};
  push_finding(ctx, row, path, span, {json::json_error_text(error)});
  return std::nullopt;
}

void report_unknown_fields(CheckContext& ctx, const FindingRow& row, std::string_view path,
                           const json::JsonObject& mapping, std::span<const std::string_view> allowed,
                           std::optional<std::string_view> subject) {
  std::string joined;
  for (const auto& [key, value] : mapping) {
    if (is_in_table(allowed, key)) continue;
    if (joined.empty()) {
      for (std::size_t i = 0; i < allowed.size(); ++i) {
        if (i > 0) joined += ", ";
        joined += allowed[i];
      }
    }
    if (subject) {
      push_finding(ctx, row, path, {*subject, key, joined});
    } else {
      push_finding(ctx, row, path, {key, joined});
    }
  }
}

bool holds_kind(const json::JsonValue& value, ValueKind kind) {
  switch (kind) {
    case ValueKind::object: return value.is_object();
    case ValueKind::array: return value.is_array();
    case ValueKind::boolean: return value.is_bool();
    case ValueKind::string: return value.is_string();
    case ValueKind::non_blank_string: return is_non_blank_string(value);
    case ValueKind::non_blank_string_array:
      return value.is_array() && std::all_of(value.as_array().begin(), value.as_array().end(),
                                             [](const json::JsonValue& item) { return is_non_blank_string(item); });
  }
  return false;
}

bool report_wrong_kind(CheckContext& ctx, const FindingRow& row, std::string_view path, const json::JsonValue& value,
                       ValueKind kind, std::initializer_list<std::string_view> values) {
  return report_missing_or_wrong_kind(ctx, row, path, &value, kind, values);
}

bool report_wrong_kind(CheckContext& ctx, const FindingRow& row, std::string_view path, const json::JsonValue* value,
                       ValueKind kind, std::initializer_list<std::string_view> values) {
  return value != nullptr && report_missing_or_wrong_kind(ctx, row, path, value, kind, values);
}

bool report_missing_or_wrong_kind(CheckContext& ctx, const FindingRow& row, std::string_view path,
                                  const json::JsonValue* value, ValueKind kind,
                                  std::initializer_list<std::string_view> values) {
  if (value != nullptr && holds_kind(*value, kind)) return false;
  push_finding(ctx, row, path, std::nullopt, values);
  return true;
}

}  // namespace check
