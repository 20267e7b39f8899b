// The two local MCP file checks. Machine-local MCP configuration must not
// travel with a Recipe; the only binding it may carry points every server at a
// loopback endpoint.

#include "check/local_mcp.h"

#include <optional>
#include <string>
#include <vector>

#include "check/findings.h"
#include "json/reader.h"
#include "text/ascii.h"
#include "text/unicode.h"
#include "url/url.h"

namespace check {

namespace {

// Both paths serve as keys into ctx.files and as the location of every finding about that file.
constexpr std::string_view kBindingPath = ".vrin/mcp.local.json";
constexpr std::string_view kExamplePath = ".vrin/mcp.local.example.json";
// Each problem of the binding is one finding of this row.
constexpr FindingRow kLocalConfigPresent{
    "package.local_config_present", "Local capability configuration must not be distributed with a Recipe: {}",
    "commit only evaluation bindings: every server streamable_http to a loopback URL such as "
    "http://localhost:<port>/mcp, with no auth flow; keep any other local configuration out of the Recipe"};

// The example rows below report structure only; the binding rules on transport, url, auth and
// command are not applied to the example.
constexpr FindingRow kExampleUnreadable{"mcp.local_example_unreadable", "MCP local example content was not provided",
                                        "supply .vrin/mcp.local.example.json content to the validator"};
constexpr FindingRow kExampleMalformed{"mcp.local_example_malformed",
                                       ".vrin/mcp.local.example.json is not valid JSON: {}",
                                       "fix the local MCP config template JSON"};
constexpr FindingRow kExampleNotObject{"mcp.local_example_invalid", ".vrin/mcp.local.example.json must be an object",
                                       "fix the file structure or remove the optional example"};
// These are variants of kExampleNotObject with their own message and hint; their {} slots take the
// server label and the field or header name passed to report_wrong_kind.
constexpr FindingRow kExampleServersNotArray = kExampleNotObject.variant(
    ".vrin/mcp.local.example.json servers must be an array", "fix the server list or remove the optional example");
constexpr FindingRow kExampleServerNotObject =
    kExampleNotObject.variant("{} must be an object", "fix the server entry or remove it");
constexpr FindingRow kExampleFieldBlank =
    kExampleNotObject.variant("{}.{} must be a non-empty string", "remove the field or provide a non-empty value");
constexpr FindingRow kExampleHeadersNotObject =
    kExampleNotObject.variant("{}.headers must be an object", "remove headers or make it a string-valued mapping");
constexpr FindingRow kExampleHeaderNotString =
    kExampleNotObject.variant("{}.headers.{} must be a string", "remove the header or provide a string value");

// Every binding problem goes through here, so each problem string becomes its own
// kLocalConfigPresent finding at kBindingPath, with the text filling the row's {} slot.
void push_binding(CheckContext& ctx, std::string_view problem) {
  push_finding(ctx, kLocalConfigPresent, kBindingPath, {problem});
}

// The problems of one binding server, in the order transport, auth, command,
// url, headers.
void binding_server_problems(const json::JsonObject& server, const std::string& at, std::vector<std::string>& out) {
  // transport may be omitted. A present value is compared after Unicode whitespace trimming but
  // otherwise exactly, so " streamable_http " passes and "Streamable_HTTP" does not.
  if (auto it = server.find("transport"); it != server.end()) {
    const auto& transport = it->second;
    if (!transport.is_string() || text::trim_unicode_whitespace(transport.as_string()) != "streamable_http") {
      out.push_back(at + ".transport must be streamable_http");
    }
  }
  for (const char* key : {"auth", "command"}) {
    // Presence alone is reported, whatever the value, so even auth: null counts as binding more
    // than a loopback endpoint.
    if (server.contains(key)) out.push_back(at + "." + key + " binds more than a loopback endpoint");
  }
  auto url = server.find("url");
  // url is required: when it is absent, nullptr is passed, and is_loopback_endpoint refuses it
  // with the same message as a non-loopback URL.
  if (!is_loopback_endpoint(url == server.end() ? nullptr : &url->second)) {
    out.push_back(at +
                  ".url must be an absolute HTTP(S) URL to a loopback host (localhost, 127.0.0.0/8 or ::1); an "
                  "environment reference is not expanded in a committed binding");
  }
  if (auto it = server.find("headers"); it != server.end()) {
    if (!it->second.is_object()) {
      out.push_back(at + ".headers must be an object");
    } else {
      // Each non-string header value is its own problem, named by its header; empty string values
      // are not refused here.
      for (const auto& [name, value] : it->second.as_object()) {
        if (!value.is_string()) out.push_back(at + ".headers." + name + " must be a string");
      }
    }
  }
}

// The first three checks stop at a single problem: invalid JSON, a non-object root, or a non-array
// servers. A root without servers yields no problems, so {} is accepted. Non-object items are
// reported and skipped. Example: servers [1, {}] gives "servers[0] must be an object" and then the
// url problem for servers[1].
std::vector<std::string> binding_problems(std::string_view content) {
  std::vector<std::string> out;
  auto parsed = json::read_json_value(content);
  if (!parsed) {
    out.push_back(std::string(kBindingPath) + " is not valid JSON: " + json::json_error_text(parsed.error()));
    return out;
  }
  if (!parsed->is_object()) {
    out.push_back(std::string(kBindingPath) + " must be an object");
    return out;
  }
  const auto* servers = parsed->find("servers");
  if (servers == nullptr) return out;
  if (!servers->is_array()) {
    out.push_back("servers must be an array");
    return out;
  }
  const auto& items = servers->as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string at = "servers[" + std::to_string(i) + "]";
    if (!items[i].is_object()) {
      out.push_back(at + " must be an object");
      continue;
    }
    binding_server_problems(items[i].as_object(), at, out);
  }
  return out;
}

void check_example_server(CheckContext& ctx, const json::JsonValue& server, const std::string& at) {
  // A non-object server gets one finding and nothing else. The field checks below run even after
  // one of them fails, so every bad field of the same server is reported.
  if (report_wrong_kind(ctx, kExampleServerNotObject, kExamplePath, server, ValueKind::object, {at})) return;
  for (const char* field : {"id", "name", "transport", "url"}) {
    report_wrong_kind(ctx, kExampleFieldBlank, kExamplePath, server.find(field), ValueKind::non_blank_string,
                      {at, field});
  }
  const auto* headers = server.find("headers");
  // headers may be omitted; a non-object headers value is reported once, and its entries are not
  // examined.
  if (headers == nullptr ||
      report_wrong_kind(ctx, kExampleHeadersNotObject, kExamplePath, *headers, ValueKind::object, {at})) {
    return;
  }
  for (const auto& [name, value] : headers->as_object()) {
    report_wrong_kind(ctx, kExampleHeaderNotString, kExamplePath, value, ValueKind::string, {at, name});
  }
}

}  // namespace

// The comparison ignores ASCII case only, so "LOCALHOST" passes and "localhost.localdomain" does
// not.
bool is_localhost(std::string_view host) { return text::equals_ascii_lower(host, "localhost"); }

bool is_loopback_endpoint(const json::JsonValue* value) {
  // Blank strings are refused before parsing, and the surrounding whitespace of any other string
  // is trimmed before url::parse_url sees it.
  if (value == nullptr || !is_non_blank_string(*value)) return false;
  auto parsed = url::parse_url(text::trim_unicode_whitespace(value->as_string()));
  if (!parsed) return false;
  // Only http and https count, so a loopback address under any other scheme is refused.
  if (parsed->scheme != "http" && parsed->scheme != "https") return false;
  const url::Host& host = parsed->host;
  switch (host.kind) {
    case url::HostKind::domain: return is_localhost(host.serialized);
    case url::HostKind::ipv4: return (host.ipv4 >> 24) == 127;
    case url::HostKind::ipv6: return host.ipv6 == url::kIpv6Loopback;
    // Any other host kind is refused.
    default: return false;
  }
}

// An absent binding file raises nothing. A file listed without content gives one finding.
// Otherwise there is one finding per problem, so a binding with no problems passes silently.
void check_local_mcp_binding(CheckContext& ctx) {
  auto it = ctx.files.find(std::string(kBindingPath));
  if (it == ctx.files.end()) return;
  if (!it->second) {
    push_binding(ctx,
                 ".vrin/mcp.local.json content was not provided, so it cannot be accepted as an evaluation binding");
    return;
  }
  for (const auto& problem : binding_problems(*it->second)) push_binding(ctx, problem);
}

void check_local_mcp_example(CheckContext& ctx) {
  auto it = ctx.files.find(std::string(kExamplePath));
  if (it == ctx.files.end()) return;
  if (!it->second) {
    push_finding(ctx, kExampleUnreadable, kExamplePath);
    return;
  }
  // read_json_or_report pushes kExampleMalformed itself, so an empty result only needs a return
  // here.
  const auto parsed = read_json_or_report(ctx, kExampleMalformed, kExamplePath, *it->second);
  if (!parsed) return;
  if (report_wrong_kind(ctx, kExampleNotObject, kExamplePath, *parsed, ValueKind::object)) return;
  const auto* servers = parsed->find("servers");
  // A missing servers key ends the check without a finding; a present non-array servers gets
  // kExampleServersNotArray and no item checks.
  if (servers == nullptr || report_wrong_kind(ctx, kExampleServersNotArray, kExamplePath, *servers, ValueKind::array)) {
    return;
  }
  const auto& items = servers->as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    check_example_server(ctx, items[i], "servers[" + std::to_string(i) + "]");
  }
}

}  // namespace check
