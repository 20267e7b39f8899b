// package.json#vrin.channels: each channel names a provider, whose channel
// package must be a runtime dependency, and optionally its commands and
// whether it requires a reply.

#include <set>
#include <string>

#include "check/section_steps.h"
#include "text/unicode.h"

namespace check {

namespace {

constexpr std::string_view kChannelPackagePrefix = "@orvane-ai/recipe-channel-";

void push_channels(CheckContext& ctx, std::string message, std::string help) {
  push_package_finding(ctx, "vrin.channels_invalid", std::move(message), std::move(help));
}

// Unique as written (not trimmed), each a non-blank string.
bool are_valid_commands(const json::JsonValue& commands) {
  if (!commands.is_array()) return false;
  std::set<std::string_view> seen;
  for (const auto& command : commands.as_array()) {
    if (!command.is_string() || text::is_blank(command.as_string())) return false;
    if (!seen.insert(command.as_string()).second) return false;
  }
  return true;
}

}  // namespace

void check_channels(const json::JsonValue& channels, const PackageFacts& facts, CheckContext& ctx) {
  if (!channels.is_array()) {
    push_channels(ctx, "package.json#vrin.channels must be an array", "use a list of channel declarations");
    return;
  }
  std::set<std::string> providers;
  const auto& items = channels.as_array();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string at = "package.json#vrin.channels[" + std::to_string(i) + "]";
    const auto& item = items[i];
    if (!item.is_object()) {
      push_channels(ctx, at + " must be an object", "remove the entry or make it a channel declaration");
      continue;
    }
    for (const auto& [key, value] : item.as_object()) {
      if (key == "provider" || key == "commands" || key == "requireReply") continue;
      push_channels(ctx, at + " contains unknown field '" + key + "'",
                    "use provider, optional commands, and optional requireReply");
    }
    if (const auto* require_reply = item.find("requireReply"); require_reply && !require_reply->is_bool()) {
      push_channels(ctx, at + ".requireReply must be a boolean", "use true or false");
    }
    if (const auto* commands = item.find("commands"); commands && !are_valid_commands(*commands)) {
      push_channels(ctx, at + ".commands must be an array of unique non-empty strings",
                    "use a list of unique command names");
    }
    const auto* provider = item.find("provider");
    if (provider == nullptr || !provider->is_string() || text::is_blank(provider->as_string())) {
      push_channels(ctx, at + ".provider must be non-empty", "name the channel provider");
      continue;
    }
    const std::string p(text::trim_unicode_whitespace(provider->as_string()));
    if (!providers.insert(p).second) {
      push_channels(ctx, "package.json#vrin.channels contains duplicate provider '" + p + "'",
                    "declare each channel provider once");
    }
    const std::string dependency = std::string(kChannelPackagePrefix) + p;
    if (!facts.dependency_names.contains(dependency)) {
      push_channels(ctx, "package.json#vrin.channels provider '" + p + "' requires dependency '" + dependency + "'",
                    "add the channel package to package.json#dependencies and commit the lockfile");
    }
  }
}

}  // namespace check
