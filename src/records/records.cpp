// The readers and writers of the boundary records. Readers go over the text
// once with json::Scanner and build the records directly; writers append
// compact JSON. A record is read from an object (fields by name, in any
// order, unknown keys skipped) or from an array (fields by position).

#include "records/records.h"

#include <array>

#include "json/reader.h"
#include "json/scanner.h"
#include "json/writer.h"
#include "text/field_messages.h"

namespace records {

namespace {

using json::Scanner;
using json::Token;

constexpr std::string_view kSequence = "a sequence";

// One field of a record: its key, whether the object form and the array form
// must hold it, and how its value is read. A field that may be left out
// keeps the value the record starts with.
template <class Record>
struct Field {
  std::string_view name;
  bool required_in_object;
  bool required_in_array;
  bool (*read)(Scanner&, std::string& key, Record&);
};

template <class Record>
struct RecordForm {
  std::string_view record_text;  // "struct RecipeFile"
  std::string_view length_text;  // "struct RecipeFile with 2 elements"
};

template <class Record, std::size_t N>
bool read_record(Scanner& sc, std::string& key, Record& record, const RecordForm<Record>& form,
                 const std::array<Field<Record>, N>& fields) {
  switch (sc.peek()) {
    case Token::object: {
      if (!sc.begin_object(form.record_text)) return false;
      std::array<bool, N> seen{};
      while (sc.next_key(key)) {
        std::size_t k = 0;
        while (k < N && key != fields[k].name) ++k;
        if (k == N) {
          if (!sc.skip_value()) return false;
          continue;
        }
        // A repeated field fails on its key, before its value is read.
        if (seen[k]) return sc.fail_in_object(text::duplicate_field_message(fields[k].name));
        seen[k] = true;
        if (!fields[k].read(sc, key, record)) return false;
      }
      if (!sc.end_object()) return false;
      for (std::size_t k = 0; k < N; ++k) {
        if (fields[k].required_in_object && !seen[k]) {
          return sc.fail_here(text::missing_field_message(fields[k].name));
        }
      }
      return true;
    }
    case Token::array: {
      if (!sc.begin_array(form.record_text)) return false;
      for (std::size_t k = 0; k < N; ++k) {
        if (sc.next_element()) {
          if (!fields[k].read(sc, key, record)) return false;
        } else if (sc.failed() || fields[k].required_in_array) {
          if (!sc.end_array()) return false;
          return sc.fail_here("invalid length " + std::to_string(k) + ", expected " + std::string(form.length_text));
        }
      }
      // Elements past the last field fail as trailing characters.
      return sc.end_array();
    }
    default: return sc.fail_invalid_type(form.record_text);
  }
}

template <class Item, class ReadItem>
bool read_list(Scanner& sc, std::string& key, std::vector<Item>& out, ReadItem read_item) {
  if (!sc.begin_array(kSequence)) return false;
  while (sc.next_element()) {
    out.emplace_back();
    if (!read_item(sc, key, out.back())) return false;
  }
  return sc.end_array();
}

bool read_path(Scanner& sc, std::string&, std::string& path) { return sc.read_string(path); }

// ---- RecipeFile -------------------------------------------------------------

constexpr RecordForm<RecipeFile> kRecipeFileForm{"struct RecipeFile", "struct RecipeFile with 2 elements"};
constexpr std::array<Field<RecipeFile>, 2> kRecipeFileFields{{
    {"path", true, true, [](Scanner& sc, std::string& key, RecipeFile& f) { return read_path(sc, key, f.path); }},
    // A null content is an absent one; the object form may leave it out.
    {"content", false, true,
     [](Scanner& sc, std::string&, RecipeFile& f) { return sc.read_optional_string(f.content); }},
}};

bool read_recipe_file(Scanner& sc, std::string& key, RecipeFile& file) {
  return read_record(sc, key, file, kRecipeFileForm, kRecipeFileFields);
}

// ---- RecipeFiles ------------------------------------------------------------

constexpr RecordForm<RecipeFiles> kRecipeFilesForm{"struct RecipeFiles", "struct RecipeFiles with 2 elements"};
constexpr std::array<Field<RecipeFiles>, 2> kRecipeFilesFields{{
    {"files", true, true,
     [](Scanner& sc, std::string& key, RecipeFiles& r) { return read_list(sc, key, r.files, read_recipe_file); }},
    {"directories", false, false,
     [](Scanner& sc, std::string& key, RecipeFiles& r) { return read_list(sc, key, r.directories, read_path); }},
}};

// ---- JudgeSource ------------------------------------------------------------

constexpr RecordForm<JudgeSource> kJudgeSourceForm{"struct JudgeSource", "struct JudgeSource with 2 elements"};
constexpr std::array<Field<JudgeSource>, 2> kJudgeSourceFields{{
    {"path", true, true, [](Scanner& sc, std::string& key, JudgeSource& s) { return read_path(sc, key, s.path); }},
    {"content", true, true,
     [](Scanner& sc, std::string& key, JudgeSource& s) { return read_path(sc, key, s.content); }},
}};

bool read_judge_source(Scanner& sc, std::string& key, JudgeSource& source) {
  return read_record(sc, key, source, kJudgeSourceForm, kJudgeSourceFields);
}

template <class Record, class Read>
text::Result<Record> read_document(std::string_view input, Read read) {
  Scanner sc(input);
  Record record;
  std::string key;
  if (read(sc, key, record) && sc.finish()) return record;
  return text::unexpected(json::json_error_text(sc.error()));
}

std::size_t decimal_digits(std::uint64_t v) {
  std::size_t digits = 1;
  for (; v >= 10; v /= 10) ++digits;
  return digits;
}

}  // namespace

text::Result<RecipeFiles> read_recipe_files_json(std::string_view input) {
  return read_document<RecipeFiles>(input, [](Scanner& sc, std::string& key, RecipeFiles& r) {
    return read_record(sc, key, r, kRecipeFilesForm, kRecipeFilesFields);
  });
}

text::Result<std::vector<JudgeSource>> read_judge_source_list_json(std::string_view input) {
  return read_document<std::vector<JudgeSource>>(input, [](Scanner& sc, std::string& key, std::vector<JudgeSource>& r) {
    return read_list(sc, key, r, read_judge_source);
  });
}

// ---- Writers ------------------------------------------------------------------

void write_recipe_file_json(std::string& out, const RecipeFile& file) {
  out += "{\"path\":";
  json::write_json_string(out, file.path);
  out += ",\"content\":";
  if (file.content) {
    json::write_json_string(out, *file.content);
  } else {
    out += "null";
  }
  out.push_back('}');
}

void write_recipe_files_json(std::string& out, const RecipeFiles& files) {
  // Room for the texts and their keys up front; escapes may still grow it.
  std::size_t size = 32;
  for (const auto& f : files.files) size += f.path.size() + (f.content ? f.content->size() : 0) + 32;
  for (const auto& d : files.directories) size += d.size() + 3;
  out.reserve(out.size() + size);

  out += "{\"files\":[";
  bool first = true;
  for (const auto& f : files.files) {
    if (!first) out.push_back(',');
    first = false;
    write_recipe_file_json(out, f);
  }
  out += "],\"directories\":[";
  first = true;
  for (const auto& d : files.directories) {
    if (!first) out.push_back(',');
    first = false;
    json::write_json_string(out, d);
  }
  out += "]}";
}

void write_span_json(std::string& out, const Span& s) {
  out += "{\"line\":";
  json::write_json_unsigned(out, s.line);
  out += ",\"column\":";
  json::write_json_unsigned(out, s.column);
  out.push_back('}');
}

void write_diagnostic_json(std::string& out, std::string_view code, std::string_view path,
                           const std::optional<Span>& span, std::span<const std::string_view> message,
                           const std::span<const std::string_view>* help) {
  out += "{\"code\":";
  json::write_json_string(out, code);
  out += ",\"path\":";
  json::write_json_string(out, path);
  if (span) {
    out += ",\"span\":";
    write_span_json(out, *span);
  }
  out += ",\"message\":";
  json::write_json_string(out, message);
  if (help != nullptr) {
    out += ",\"help\":";
    json::write_json_string(out, *help);
  }
  out.push_back('}');
}

void write_diagnostic_json(std::string& out, const Diagnostic& d) {
  const std::string_view message[] = {d.message};
  std::string_view help_text[1];
  std::span<const std::string_view> help;
  if (d.help) {
    help_text[0] = *d.help;
    help = help_text;
  }
  write_diagnostic_json(out, d.code, d.path, d.span, message, d.help ? &help : nullptr);
}

DiagnosticList::DiagnosticList(std::initializer_list<Diagnostic> diagnostics) {
  for (const auto& d : diagnostics) push_back(d);
}

void DiagnosticList::push_back(const Diagnostic& d) {
  append([&](std::string& out) { write_diagnostic_json(out, d); });
}

void DiagnosticList::pop_back() {
  const Place last = places_.back();
  places_.pop_back();
  // The comma before it goes too, and with it a chunk it leaves empty.
  std::string& text = chunks_[last.chunk];
  text.resize(last.start == 0 ? 0 : last.start - 1);
  if (text.empty()) chunks_.pop_back();
}

void DiagnosticList::write_json(std::string& out) const {
  for (std::size_t i = 0; i < chunks_.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += chunks_[i];
  }
}

std::size_t DiagnosticList::json_size() const {
  std::size_t size = chunks_.empty() ? 0 : chunks_.size() - 1;
  for (const auto& chunk : chunks_) size += chunk.size();
  return size;
}

// The text is what write_diagnostic_json wrote, so it reads back whole.
Diagnostic DiagnosticList::operator[](std::size_t i) const {
  const Place& place = places_[i];
  const std::string_view text = std::string_view(chunks_[place.chunk]).substr(place.start, place.end - place.start);
  const json::JsonValue value = *json::read_json_value(text);
  const auto text_of = [&](const char* key) { return value.find(key)->as_string(); };
  Diagnostic d{text_of("code"), text_of("path"), std::nullopt, text_of("message"), std::nullopt};
  if (const json::JsonValue* span = value.find("span")) {
    d.span = Span{span->find("line")->as_unsigned(), span->find("column")->as_unsigned()};
  }
  if (const json::JsonValue* help = value.find("help")) d.help = help->as_string();
  return d;
}

std::size_t diagnostic_json_size(const Diagnostic& d) {
  // {"code":,"path":,"message":} around the three texts, then the optional
  // members with their keys.
  std::size_t size =
      28 + json::json_string_size(d.code) + json::json_string_size(d.path) + json::json_string_size(d.message);
  if (d.span) size += 27 + decimal_digits(d.span->line) + decimal_digits(d.span->column);
  if (d.help) size += 8 + json::json_string_size(*d.help);
  return size;
}

void write_check_report_json(std::string& out, const CheckReport& report) {
  // A report may carry tens of MB of findings: room for all of them at once
  // spares the copies and fresh pages of growing the buffer step by step.
  out.reserve(out.size() + 128 + report.diagnostics.json_size());
  out += report.valid ? "{\"valid\":true,\"diagnostics\":[" : "{\"valid\":false,\"diagnostics\":[";
  report.diagnostics.write_json(out);
  out.push_back(']');
  if (!report.resources.empty()) {
    out += ",\"resources\":{";
    bool first = true;
    for (const auto& [kind, count] : report.resources) {
      if (!first) out.push_back(',');
      first = false;
      json::write_json_string(out, kind);
      out.push_back(':');
      json::write_json_unsigned(out, count);
    }
    out.push_back('}');
  }
  out.push_back('}');
}

}  // namespace records
