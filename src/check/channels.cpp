// package.json#vrin.channels: each channel names a provider, whose channel
// package must be a runtime dependency, and optionally its commands and
// whether it requires a reply.

#include <array>
#include <set>
#include <string>

#include "check/findings.h"
#include "check/section_steps.h"
#include "text/unicode.h"

namespace check {

namespace {

// Validates package.json#vrin.channels entry by entry, appending findings to the context and never
// stopping early except when the whole value is not an array. A non-object entry gets one finding
// and is skipped. Otherwise its field names, requireReply and commands are checked, then its
// provider. A missing or blank provider ends that entry. A valid provider is trimmed, checked
// against the providers seen so far, and must name a channel package among the facts' dependency
// names.
constexpr std::string_view kChannelPackagePrefix = "@orvane-ai/recipe-channel-";

constexpr std::array<std::string_view, 3> kChannelFields = {"commands", "provider", "requireReply"};

constexpr FindingRow kNotArray{"vrin.channels_invalid", "package.json#vrin.channels must be an array",
                               "use a list of channel declarations"};
constexpr FindingRow kNotObject =
    kNotArray.variant("{} must be an object", "remove the entry or make it a channel declaration");
constexpr FindingRow kUnknownField =
    kNotArray.variant("{} contains unknown field '{}'", "use provider, optional commands, and optional requireReply");
constexpr FindingRow kRequireReply = kNotArray.variant("{}.requireReply must be a boolean", "use true or false");
constexpr FindingRow kCommands =
    kNotArray.variant("{}.commands must be an array of unique non-empty strings", "use a list of unique command names");
constexpr FindingRow kProviderBlank = kNotArray.variant("{}.provider must be non-empty", "name the channel provider");
constexpr FindingRow kProviderDuplicate = kNotArray.variant(
    "package.json#vrin.channels contains duplicate provider '{}'", "declare each channel provider once");
constexpr FindingRow kDependencyMissing =
    kNotArray.variant("package.json#vrin.channels provider '{}' requires dependency '{}'",
                      "add the channel package to package.json#dependencies and commit the lockfile");

// Non-blank strings, unique as written (not trimmed).
bool are_valid_commands(const json::JsonValue& commands) {
  if (!holds_kind(commands, ValueKind::non_blank_string_array)) return false;
  // The views point into the strings of commands, which outlive this set.
  std::set<std::string_view> seen;
  for (const auto& command : commands.as_array()) {
    // For ["run", "run"] the second insert fails, so the whole list is rejected.
    if (!seen.insert(command.as_string()).second) return false;
  }
  return true;
}

}  // namespace

void check_channels(const json::JsonValue& channels, const PackageFacts& facts, CheckContext& ctx) {
  if (report_wrong_kind(ctx, kNotArray, "package.json", channels, ValueKind::array)) return;
  std::set<std::string> providers;
  const auto& items = channels.as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Findings about one entry quote this location, for example package.json#vrin.channels[2].
    const std::string at = "package.json#vrin.channels[" + std::to_string(i) + "]";
    const auto& item = items[i];
    if (report_wrong_kind(ctx, kNotObject, "package.json", item, ValueKind::object, {at})) continue;
    report_unknown_fields(ctx, kUnknownField, "package.json", item.as_object(), kChannelFields, at);
    report_wrong_kind(ctx, kRequireReply, "package.json", item.find("requireReply"), ValueKind::boolean, {at});
    if (const auto* commands = item.find("commands"); commands && !are_valid_commands(*commands)) {
      push_finding(ctx, kCommands, "package.json", {at});
    }
    const auto* provider = item.find("provider");
    // Without a usable provider there is nothing to compare or look up, so the duplicate and
    // dependency checks are skipped.
    if (report_missing_or_wrong_kind(ctx, kProviderBlank, "package.json", provider, ValueKind::non_blank_string,
                                     {at})) {
      continue;
    }
    // Trimming makes " mail " and "mail" the same provider, and both require the dependency
    // @orvane-ai/recipe-channel-mail.
    const std::string p(text::trim_unicode_whitespace(provider->as_string()));
    if (!providers.insert(p).second) {
      // This finding quotes the provider rather than the entry index. The duplicate still has its
      // dependency checked below.
      push_finding(ctx, kProviderDuplicate, "package.json", {p});
    }
    const std::string dependency = std::string(kChannelPackagePrefix) + p;
    if (!facts.dependency_names.contains(dependency)) {
      push_finding(ctx, kDependencyMissing, "package.json", {p, dependency});
    }
  }
}

}  // namespace check
