#pragma once
// The records that cross the host boundary as JSON text: snapshots, judge
// sources and the check report, with their one-pass readers and compact
// writers. No Python here: the recipe check, judges and templates use these.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/result.h"

namespace records {

struct RecipeFile {
  std::string path;
  std::optional<std::string> content;
  friend bool operator==(const RecipeFile&, const RecipeFile&) = default;
};

struct RecipeFiles {
  std::vector<RecipeFile> files;
  std::vector<std::string> directories;
  friend bool operator==(const RecipeFiles&, const RecipeFiles&) = default;
};

struct JudgeSource {
  std::string path;
  std::string content;
};

struct Span {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

struct Diagnostic {
  std::string code;
  std::string path;
  std::optional<Span> span;
  std::string message;
  std::optional<std::string> help;
  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// The diagnostics of a report, held as the JSON text they are written as:
// each is written once, when it is appended, and the report copies the
// joined text as it stands, so a report of many findings keeps no record of
// each. The text is kept in chunks of about 64 KiB, so a long report grows
// without copying what it holds. A diagnostic read back (operator[],
// iteration) is parsed from its text, for callers that look at single
// findings.
class DiagnosticList {
 public:
  class iterator;

  DiagnosticList() = default;
  DiagnosticList(std::initializer_list<Diagnostic> diagnostics);

  std::size_t size() const { return places_.size(); }
  bool empty() const { return places_.empty(); }
  Diagnostic operator[](std::size_t i) const;
  iterator begin() const;
  iterator end() const;
  // Appends the JSON texts of the diagnostics joined by commas.
  void write_json(std::string& out) const;
  // The number of bytes write_json appends.
  std::size_t json_size() const;

  void push_back(const Diagnostic& d);
  // Appends the diagnostic that write appends to the text it is given as
  // JSON; returns the size of that JSON.
  template <class Write>
  std::size_t append(Write&& write) {
    // The first chunk grows as it fills, so a report of a few findings
    // holds only their text.
    if (chunks_.empty()) {
      chunks_.emplace_back();
    } else if (chunks_.back().size() >= kChunkBytes) {
      chunks_.emplace_back().reserve(kChunkBytes + kChunkSlack);
    }
    std::string& text = chunks_.back();
    if (!text.empty()) text.push_back(',');
    const std::size_t start = text.size();
    write(text);
    places_.push_back({chunks_.size() - 1, start, text.size()});
    return text.size() - start;
  }
  // Removes the last diagnostic.
  void pop_back();

 private:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
  static constexpr std::size_t kChunkSlack = std::size_t{1} << 12;  // room for the diagnostic that passes 64 KiB
  struct Place {
    std::size_t chunk;
    std::size_t start;
    std::size_t end;
  };
  std::vector<std::string> chunks_;  // whole diagnostics joined by commas; none is empty
  std::vector<Place> places_;
};

class DiagnosticList::iterator {
 public:
  using value_type = Diagnostic;
  using difference_type = std::ptrdiff_t;
  iterator() = default;
  iterator(const DiagnosticList* list, std::size_t i) : list_(list), i_(i) {}
  Diagnostic operator*() const { return (*list_)[i_]; }
  iterator& operator++() {
    ++i_;
    return *this;
  }
  iterator operator++(int) {
    iterator old = *this;
    ++i_;
    return old;
  }
  friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

 private:
  const DiagnosticList* list_ = nullptr;
  std::size_t i_ = 0;
};

inline DiagnosticList::iterator DiagnosticList::begin() const { return {this, 0}; }
inline DiagnosticList::iterator DiagnosticList::end() const { return {this, size()}; }

struct CheckReport {
  bool valid = true;
  DiagnosticList diagnostics;
  std::map<std::string, std::uint64_t> resources;
};

// Readers fail with the reader's message followed by " at line L column C".
text::Result<RecipeFiles> read_recipe_files_json(std::string_view input);
text::Result<std::vector<JudgeSource>> read_judge_source_list_json(std::string_view input);

void write_recipe_files_json(std::string& out, const RecipeFiles& files);
void write_recipe_file_json(std::string& out, const RecipeFile& file);
void write_check_report_json(std::string& out, const CheckReport& report);
void write_diagnostic_json(std::string& out, const Diagnostic& d);
// The same layout for a diagnostic whose message, and help where there is
// one, are given as pieces that make the text one after the other.
void write_diagnostic_json(std::string& out, std::string_view code, std::string_view path,
                           const std::optional<Span>& span, std::span<const std::string_view> message,
                           const std::span<const std::string_view>* help);
// The number of bytes write_diagnostic_json appends for d.
std::size_t diagnostic_json_size(const Diagnostic& d);
void write_span_json(std::string& out, const Span& s);

}  // namespace records
