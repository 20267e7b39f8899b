#pragma once
// What the check of one agent file keeps for the checks across all agents:
// the agent's identity, its from parent, its skill and subagent references,
// its own MCP selection and the settings it declares itself.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace check {

enum class McpMode : std::uint8_t { cli, tools };

// Tool names in ascending byte order, each once; looked up by binary search.
using ToolNames = std::vector<std::string>;

// Each set holds the trimmed tool names of a selector list that is a list of
// non-blank strings, also when some of them broke the selector rules; a list
// that is no such list leaves its set absent.
struct McpServerSelection {
  std::optional<ToolNames> include;
  std::optional<ToolNames> exclude;
  std::optional<ToolNames> defer;
  std::optional<ToolNames> eager;
};

struct AgentMcp {
  std::map<std::string, McpServerSelection> servers;  // by normalized server id
  std::optional<McpMode> mode;                        // absent when not exactly cli or tools
};

// A setting an agent declares itself rather than inherits through from.
enum class DeclaredSetting : std::uint8_t { ModelName };

// The settings an agent declares, one bit each.
class DeclaredSettings {
 public:
  void insert(DeclaredSetting s) { bits_ |= bit(s); }
  bool contains(DeclaredSetting s) const { return (bits_ & bit(s)) != 0; }
  bool empty() const { return bits_ == 0; }

 private:
  static constexpr std::uint8_t bit(DeclaredSetting s) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(s));
  }
  std::uint8_t bits_ = 0;
};

struct AgentSummary {
  std::string name;                                   // as written: non-blank, not trimmed
  std::string path;                                   // the agent file
  std::optional<std::string> from;                    // as written, when a non-blank string
  std::optional<std::vector<std::string>> skills;     // trimmed, file order, repeats kept
  std::optional<std::vector<std::string>> subagents;  // trimmed, file order, repeats kept
  std::optional<AgentMcp> mcp;                        // present whenever the file has an mcp key
  DeclaredSettings declared_settings;
};

}  // namespace check
