// Untyped reading: a composed node into a JsonValue. Scalars follow our
// rules, tried in order: null, boolean, integer, floating-point number, text.
// Quoted scalars and block scalars with content are always text; a block
// scalar without content reads as null. Mapping keys are always text.

#include <charconv>
#include <cmath>
#include <limits>

#include "json/value.h"
#include "json/writer.h"
#include "text/ascii.h"
#include "text/unicode.h"
#include "yaml/events.h"
#include "yaml/messages.h"
#include "yaml/reader.h"
#include "yaml/tags.h"
#include "yaml/typed.h"

namespace yaml {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequals(std::string_view s, std::string_view lower_word) {
  if (s.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (lower(s[i]) != lower_word[i]) return false;
  }
  return true;
}

bool is_null_text(std::string_view s) { return s.empty() || s == "~" || iequals(s, "null"); }

// Tags that make a scalar text whatever it looks like.
bool tag_forces_text(std::string_view tag) {
  return tag == tags::kStr || tag == tags::kNonSpecific || tag == tags::kBinary;
}

// The value of a digit in base 2, 8, 10 or 16, or -1.
int digit_value(char c, int base) {
  const int v = text::hex_value(c);
  return v < base ? v : -1;
}

enum class IntResult { none, fits, too_large };

// Sign, optional 0x/0o/0b prefix, digits with single underscores between them.
IntResult parse_integer(std::string_view s, bool& negative, std::uint64_t& magnitude, bool& decimal) {
  negative = false;
  decimal = true;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return IntResult::none;
  int base = 10;
  if (s.size() >= 2 && s[0] == '0') {
    char p = lower(s[1]);
    if (p == 'x') base = 16;
    if (p == 'o') base = 8;
    if (p == 'b') base = 2;
    if (base != 10) {
      s.remove_prefix(2);
      decimal = false;
    }
  }
  if (s.empty() || s.front() == '_' || s.back() == '_') return IntResult::none;
  if (base == 10 && s.size() > 1 && s[0] == '0') return IntResult::none;
  std::uint64_t value = 0;
  bool overflow = false;
  char prev = 0;
  for (char c : s) {
    if (c == '_') {
      if (prev == '_') return IntResult::none;
      prev = c;
      continue;
    }
    int d = digit_value(c, base);
    if (d < 0) return IntResult::none;
    if (value > (std::numeric_limits<std::uint64_t>::max() - static_cast<std::uint64_t>(d)) / base) overflow = true;
    value = value * base + static_cast<std::uint64_t>(d);
    prev = c;
  }
  if (overflow) return IntResult::too_large;
  if (negative && value > (std::uint64_t{1} << 63)) return IntResult::too_large;
  magnitude = value;
  return IntResult::fits;
}

// [-+]? ( \. [0-9]+ | [0-9]+ ( \. [0-9]* )? ) ( [eE] [-+]? [0-9]+ )?
bool parse_decimal_float(std::string_view s, double& out) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  std::size_t body = i;
  std::size_t int_digits = 0;
  std::size_t significant_int = 0;  // integer digits after leading zeros
  std::size_t leading_frac_zeros = 0;
  bool nonzero = false;
  while (i < s.size() && text::is_ascii_digit(s[i])) {
    if (s[i] != '0' || nonzero) {
      nonzero = true;
      ++significant_int;
    }
    ++i;
    ++int_digits;
  }
  std::size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && text::is_ascii_digit(s[i])) {
      if (!nonzero) {
        if (s[i] == '0') {
          ++leading_frac_zeros;
        } else {
          nonzero = true;
        }
      }
      ++i;
      ++frac_digits;
    }
    if (int_digits == 0 && frac_digits == 0) return false;
  } else if (int_digits == 0) {
    return false;
  }
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      exp_negative = s[i] == '-';
      ++i;
    }
    std::size_t exp_digits = 0;
    while (i < s.size() && text::is_ascii_digit(s[i])) {
      if (exponent < 100000000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
      ++exp_digits;
    }
    if (exp_digits == 0) return false;
    if (exp_negative) exponent = -exponent;
  }
  if (i != s.size()) return false;
  std::string_view digits = s.substr(body);
  double value = 0.0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Out of range either way: overflow gives an infinity, underflow zero.
    long long magnitude = significant_int > 0 ? static_cast<long long>(significant_int) + exponent
                                              : exponent - static_cast<long long>(leading_frac_zeros);
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || ptr != digits.data() + digits.size()) {
    return false;
  }
  out = negative ? -value : value;
  return true;
}

// A number as descriptions show it: in the JSON form of our output, the
// infinities and not-a-number as YAML writes them.
std::string format_double(double d) {
  if (std::isnan(d)) return ".nan";
  if (std::isinf(d)) return d < 0 ? "-.inf" : ".inf";
  std::string s;
  json::write_json_double(s, d);
  return s;
}

}  // namespace

bool Node::is_null() const {
  if (kind != NodeKind::scalar) return false;
  if (tag == tags::kNull) return true;
  return style == ScalarStyle::plain && !tag_forces_text(tag) && is_null_text(text);
}

bool Node::is_empty_block_scalar() const {
  return kind == NodeKind::scalar && (style == ScalarStyle::literal || style == ScalarStyle::folded) && text.empty();
}

ScalarValue classify_scalar(const Node& node, const YamlParseOptions& options) {
  return detail::classify_scalar_text(node.text, node.style, node.tag, options);
}

ScalarValue detail::classify_scalar_text(std::string_view s, ScalarStyle style, std::string_view tag,
                                         const YamlParseOptions& options) {
  ScalarValue v;
  bool empty_block = (style == ScalarStyle::literal || style == ScalarStyle::folded) && s.empty();
  bool plain_null = style == ScalarStyle::plain && !tag_forces_text(tag) && is_null_text(s);
  if (tag == tags::kNull || empty_block || plain_null) {
    v.kind = ScalarKind::null;
    return v;
  }
  if (style != ScalarStyle::plain || tag_forces_text(tag)) return v;
  // Booleans.
  static constexpr std::string_view kTrue[] = {"y", "yes", "on", "true"};
  static constexpr std::string_view kFalse[] = {"n", "no", "off", "false"};
  for (std::size_t k = 0; k < 4; ++k) {
    if (options.booleans_true_false_only && k != 3) continue;
    if (iequals(s, kTrue[k])) {
      v.kind = ScalarKind::boolean;
      v.boolean = true;
      return v;
    }
    if (iequals(s, kFalse[k])) {
      v.kind = ScalarKind::boolean;
      return v;
    }
  }
  // Integers.
  bool negative = false;
  bool decimal = true;
  std::uint64_t magnitude = 0;
  IntResult r = parse_integer(s, negative, magnitude, decimal);
  if (r == IntResult::fits) {
    if (negative) {
      v.kind = ScalarKind::signed_integer;
      v.signed_integer = magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                               : -static_cast<std::int64_t>(magnitude);
    } else {
      v.kind = ScalarKind::unsigned_integer;
      v.unsigned_integer = magnitude;
    }
    return v;
  }
  // Floating-point numbers.
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  if (iequals(body, ".inf") || iequals(body, ".nan")) {
    v.kind = ScalarKind::floating;
    v.non_finite = true;
    bool nan = iequals(body, ".nan");
    v.floating = nan ? std::numeric_limits<double>::quiet_NaN()
                     : (s[0] == '-' ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity());
    return v;
  }
  double d = 0.0;
  if (parse_decimal_float(s, d)) {
    // Only a digit-led number that overflows is an infinity; one that starts
    // with its point (.5e999) is no number at all and stays text.
    if (!std::isfinite(d) && !text::is_ascii_digit(body[0])) return v;
    v.kind = ScalarKind::floating;
    v.floating = d;
    v.non_finite = !std::isfinite(d);
    return v;
  }
  return v;
}

std::string describe_node(const Node& node, const YamlParseOptions& options) {
  switch (node.kind) {
    case NodeKind::sequence: return "sequence";
    case NodeKind::mapping: return "map";
    case NodeKind::scalar: break;
  }
  ScalarValue v = classify_scalar(node, options);
  switch (v.kind) {
    case ScalarKind::null: return "null";
    case ScalarKind::boolean: return v.boolean ? "boolean `true`" : "boolean `false`";
    case ScalarKind::unsigned_integer: return "integer `" + std::to_string(v.unsigned_integer) + "`";
    case ScalarKind::signed_integer: return "integer `" + std::to_string(v.signed_integer) + "`";
    case ScalarKind::floating: return "floating point `" + format_double(v.floating) + "`";
    case ScalarKind::text:
      return "string " + text::escaped_form(node.text);
  }
  return {};
}

Error error_at(const Node& node, std::string message) { return Error{std::move(message), node.mark}; }

Error invalid_type(const Node& node, std::string_view expected, const YamlParseOptions& options) {
  std::string m = "invalid type: ";
  m += describe_node(node, options);
  m += ", expected ";
  m += expected;
  return error_at(node, std::move(m));
}

Error null_as_text(const Node& node) { return error_at(node, std::string(msg::kNullAsText)); }

namespace {

// Builds the value; with `consume` the node's texts are moved out of it.
text::Result<json::JsonValue, Error> to_value(Node& node, bool consume, std::uint64_t depth,
                                              const YamlParseOptions& options) {
  auto take = [consume](std::string& s) { return consume ? std::move(s) : s; };
  switch (node.kind) {
    case NodeKind::scalar: {
      ScalarValue v = classify_scalar(node, options);
      switch (v.kind) {
        case ScalarKind::null: return json::JsonValue(nullptr);
        case ScalarKind::boolean: return json::JsonValue(v.boolean);
        case ScalarKind::unsigned_integer: return json::JsonValue(v.unsigned_integer);
        case ScalarKind::signed_integer: return json::JsonValue(v.signed_integer);
        case ScalarKind::floating:
          if (v.non_finite && options.refuse_untyped_non_finite) {
            return text::unexpected(error_at(
                node, "non-finite float `" + node.text +
                          "` (refuse_untyped_non_finite refuses infinities and NaN in untyped values; quote the "
                          "value to read it as text)"));
          }
          return json::JsonValue(v.floating);
        case ScalarKind::text: return json::JsonValue(take(node.text));
      }
      break;
    }
    case NodeKind::sequence: {
      if (depth >= options.nesting_depth_limit) {
        return text::unexpected(error_at(node, detail::budget_breached("nesting_depth_limit", options.nesting_depth_limit, depth + 1, "nested collections")));
      }
      json::JsonArray array;
      array.reserve(node.items.size());
      for (Node& item : node.items) {
        auto v = to_value(item, consume, depth + 1, options);
        if (!v) return v;
        array.push_back(std::move(*v));
      }
      return json::JsonValue(std::move(array));
    }
    case NodeKind::mapping: {
      if (depth >= options.nesting_depth_limit) {
        return text::unexpected(error_at(node, detail::budget_breached("nesting_depth_limit", options.nesting_depth_limit, depth + 1, "nested collections")));
      }
      json::JsonObject object;
      for (auto& [key, value] : node.entries) {
        if (key.kind != NodeKind::scalar) return text::unexpected(invalid_type(key, "a string", options));
        if (key.is_null()) return text::unexpected(null_as_text(key));
        auto v = to_value(value, consume, depth + 1, options);
        if (!v) return v;
        object.emplace(take(key.text), std::move(*v));
      }
      return json::JsonValue(std::move(object));
    }
  }
  return json::JsonValue();
}

}  // namespace

text::Result<json::JsonValue, Error> node_to_value(const Node& node, const YamlParseOptions& options) {
  // Without `consume` nothing is changed, so the node may be const.
  return to_value(const_cast<Node&>(node), false, 0, detail::effective_options(options));
}

namespace {

// Parses the text; then the quick road to a value, or the road through nodes
// when the quick one gives up. `mapping` asks for a mapping root.
text::Result<json::JsonValue, Error> read_value(std::string_view input, const YamlParseOptions& options,
                                                bool mapping) {
  const YamlParseOptions opt = detail::effective_options(options);
  detail::EventStream stream;
  if (auto r = detail::parse_events(input, opt, stream); !r) return text::unexpected(r.error());
  if (stream.documents == 0) return mapping ? json::JsonValue(json::JsonObject{}) : json::JsonValue(nullptr);
  if (stream.documents > 1) return text::unexpected(detail::multiple_documents_error(stream));
  if (auto quick = detail::compose_value(stream, opt); quick && (!mapping || quick->is_object())) {
    return std::move(*quick);
  }
  auto doc = detail::compose_document(stream, opt);
  if (!doc) return text::unexpected(doc.error());
  Node& root = **doc;
  if (mapping) {
    if (root.is_null() || root.is_empty_block_scalar()) return json::JsonValue(json::JsonObject{});
    if (root.kind != NodeKind::mapping) return text::unexpected(invalid_type(root, "a map", opt));
  }
  return to_value(root, true, 0, opt);
}

}  // namespace

text::Result<json::JsonValue, Error> read_yaml_value(std::string_view input, const YamlParseOptions& options) {
  return read_value(input, options, false);
}

text::Result<json::JsonValue, Error> read_yaml_mapping(std::string_view input, const YamlParseOptions& options) {
  return read_value(input, options, true);
}

}  // namespace yaml
