// Placeholder rendering. Grammar of a text:
//
//   text        := ( literal | placeholder )*
//   placeholder := "{{" inner "}}"        (closed by the first "}}" after it)
//   inner       := ws name ws [ "|" ws encoding ws ]
//   encoding    := "json" | "yaml"
//
// There is no escape: every "{{" opens a placeholder, and a lone brace or a
// "}}" outside one is literal. White space is Unicode White_Space; the split
// is at the first "|".

#include "template/placeholders.h"

#include <string>
#include <variant>

#include "json/writer.h"
#include "text/unicode.h"

namespace templates {

namespace {

constexpr std::size_t kSnippetChars = 60;

std::string undeclared(std::string_view name, std::string_view whole) {
  std::string message = "'";
  message.append(name);
  message += "' is not a declared variable, in ";
  message += quote_snippet(whole);
  return message;
}

std::string over_budget(const PlaceholderBudget& budget, std::string_view whole) {
  return "placeholder output exceeds the limit of " + std::to_string(budget.limit) + " bytes, in " +
         quote_snippet(whole);
}

}  // namespace

std::string variable_value_text(const VariableValue& value) {
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  if (const std::int64_t* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  return std::get<std::string>(value);
}

std::string quote_snippet(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.size() < text.size() && line.ends_with('\r')) line.remove_suffix(1);
  std::size_t end = 0;
  std::size_t chars = 0;
  while (end < line.size() && chars < kSnippetChars) {
    end += text::decode_utf8(line, end).size;
    ++chars;
  }
  std::string out = "'";
  out.append(line.substr(0, end));
  if (end < line.size()) out += "\u2026";
  out += "'";
  return out;
}

text::Result<std::string> render_placeholders(std::string_view text, const ResolvedVariables& values) {
  PlaceholderBudget budget;
  return render_placeholders(text, values, budget);
}

text::Result<std::string> render_placeholders(std::string_view text, const ResolvedVariables& values,
                                              PlaceholderBudget& budget) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (true) {
    std::size_t open = text.find("{{", pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      return out;
    }
    out.append(text.substr(pos, open - pos));
    std::size_t close = text.find("}}", open + 2);
    if (close == std::string_view::npos) return text::unexpected("an unclosed '{{' in " + quote_snippet(text));

    std::string_view inner = text::trim_unicode_whitespace(text.substr(open + 2, close - open - 2));
    std::size_t bar = inner.find('|');
    std::string_view name = text::trim_unicode_whitespace(inner.substr(0, bar));
    auto found = values.find(name);
    if (found == values.end()) return text::unexpected(undeclared(name, text));
    const bool encoded = bar != std::string_view::npos;
    if (encoded) {
      std::string_view encoding = text::trim_unicode_whitespace(inner.substr(bar + 1));
      if (encoding != "json" && encoding != "yaml") {
        std::string message = "unknown encoding '";
        message.append(encoding);
        message += "'";
        return text::unexpected(std::move(message));
      }
    }
    // Both encodings write the value as JSON: a JSON string is also a YAML
    // double-quoted scalar, and booleans and integers read back alike in
    // both and are written as their plain text.
    const std::string* value_text = std::get_if<std::string>(&found->second);
    const std::string scalar = value_text ? std::string() : variable_value_text(found->second);
    const std::size_t size = !value_text ? scalar.size()
                             : encoded   ? json::json_string_size(*value_text)
                                         : value_text->size();
    // Tested before the replacement is written, so memory never runs far
    // past the limit.
    if (size > budget.limit - budget.used) return text::unexpected(over_budget(budget, text));
    budget.used += size;
    if (!value_text) {
      out += scalar;
    } else if (encoded) {
      json::write_json_string(out, *value_text);
    } else {
      out += *value_text;
    }
    pos = close + 2;
  }
}

}  // namespace templates
