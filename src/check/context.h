#pragma once
// The state of one recipe check and the path helpers every check step shares.
// Findings are appended through append_diagnostic (push_diagnostic and
// findings.h's push_finding word them for it), which keeps the report within
// its bounds, and findings.h's finish_diagnostics adds the count of those
// left out; nothing sorts them or takes one away once it is kept.

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/snapshot_tree.h"
#include "json/value.h"
#include "records/records.h"
#include "yaml/reader.h"

namespace check {

// What a report may hold. Past either bound findings are only counted: the
// list stops growing and ends with one finding that says how many were left
// out, so a small Recipe whose findings repeat a long text (a path quoted by
// thousands of duplicates) cannot grow a report without end.
struct DiagnosticLimits {
  std::size_t max_count = 100'000;
  std::size_t max_text_bytes = std::size_t{64} << 20;  // JSON text of the diagnostics
};

struct CheckContext {
  CheckContext() = default;
  // Directory paths are views: every ancestor directory is a prefix of a
  // file key or of a declared directory, so the set points into those texts
  // instead of copying each prefix (a path n segments deep would otherwise
  // cost n copies of up to its own length). A move keeps the map's nodes and
  // the deque's strings where they are, a copy would not.
  CheckContext(CheckContext&&) = default;
  CheckContext& operator=(CheckContext&&) = default;
  CheckContext(const CheckContext&) = delete;
  CheckContext& operator=(const CheckContext&) = delete;

  records::DiagnosticList diagnostics;
  DiagnosticLimits diagnostic_limits;
  std::size_t diagnostic_text_bytes = 0;         // JSON text of diagnostics so far
  std::uint64_t left_out_findings = 0;           // counted once a bound was reached
  SnapshotFileMap files;                         // normalized path -> content
  DirectorySet directories;                      // declared and ancestor directories
  std::deque<std::string> declared_directories;  // owns the declared paths that are no file's ancestors
  PathIndex paths;                               // files and directories by parent and name, for globs
  yaml::YamlScratch yaml_scratch;                // reused by every YAML file the check reads
};

// Builds the context of a snapshot (paths normalized, empty paths ignored,
// later files replace earlier ones, ancestors added to directories).
CheckContext build_check_context(const records::RecipeFiles& snapshot);
// The same, taking the file contents out of the snapshot instead of copying
// them.
CheckContext build_check_context(records::RecipeFiles&& snapshot);

// Appends one finding; once the report is full it is only counted. The texts
// are copied only when the finding is kept, so a long path given to many
// findings past the bound costs nothing.
void push_diagnostic(CheckContext& ctx, std::string_view code, std::string_view path, std::optional<records::Span> span,
                     std::string message, std::optional<std::string_view> help);
// The same for a finding already worded.
void push_diagnostic(CheckContext& ctx, const records::Diagnostic& diagnostic);
// The same for the finding that write appends to a text as JSON (in the
// layout of records::write_diagnostic_json); write is called only when the
// report is not full.
template <class Write>
void append_diagnostic(CheckContext& ctx, Write&& write);
// True once every further finding is left out. A step about to word many
// findings asks first and counts them with leave_out_findings instead.
bool diagnostics_full(const CheckContext& ctx);
void leave_out_findings(CheckContext& ctx, std::uint64_t count);

// The finding that would pass the text bound is the first left out: the
// list keeps its order and only ever loses its tail.
template <class Write>
void append_diagnostic(CheckContext& ctx, Write&& write) {
  if (diagnostics_full(ctx)) return leave_out_findings(ctx, 1);
  const std::size_t size = ctx.diagnostics.append(write);
  if (size > ctx.diagnostic_limits.max_text_bytes - ctx.diagnostic_text_bytes) {
    ctx.diagnostics.pop_back();
    return leave_out_findings(ctx, 1);
  }
  ctx.diagnostic_text_bytes += size;
}

std::string normalize_path(std::string_view path);
std::vector<std::string> ancestor_directories(std::string_view path);
// Keys of ctx.files directly inside directory, ascending.
std::vector<std::string> files_in_directory(const CheckContext& ctx, std::string_view directory);
bool has_yaml_extension(std::string_view path);
// The value under key, trimmed of Unicode white space, when it is a string
// that is not blank.
std::optional<std::string> trimmed_string_field(const json::JsonObject& mapping, const std::string& key);
// A string with a character that is not Unicode white space.
bool is_non_blank_string(const json::JsonValue& value);
// Exact byte comparison with each entry of a fixed table.
bool is_in_table(std::span<const std::string_view> table, std::string_view value);
// A string that is, byte for byte, an entry of table.
bool is_string_in(const json::JsonValue& value, std::span<const std::string_view> table);

}  // namespace check
