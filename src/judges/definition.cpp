// Compact JSON writers of the judge records. A nested record is written by
// its own writer at the place of its field, into the same output.

#include "judges/definition.h"

#include <string_view>

#include "json/writer.h"

namespace judges {

namespace {

// Writes the separator and the quoted key of the next member.
class Members {
 public:
  // The constructor writes '{' and the destructor writes '}', so the braces enclose whatever is
  // appended while this Members lives. A nested writer called through key() opens its own Members
  // on the same string, so its braces fall inside the outer member. With no key written, the
  // output is "{}".
  explicit Members(std::string& out) : out_(out) { out_.push_back('{'); }
  ~Members() { out_.push_back('}'); }
  Members(const Members&) = delete;
  Members& operator=(const Members&) = delete;

  // Writes ',' before every key but the first, then the quoted name and ':', and returns the
  // string so the caller appends the member's value right after it. Each value must be appended
  // before the next key() call.
  std::string& key(std::string_view name) {
    if (!first_) out_.push_back(',');
    first_ = false;
    json::write_json_string(out_, name);
    out_.push_back(':');
    return out_;
  }

 private:
  std::string& out_;
  // True until the first key is written, so no comma comes before it.
  bool first_ = true;
};

}  // namespace

// temperature is always written, and the two optional fields only when set. For example,
// temperature 0.7 with max_tokens 256 gives {"temperature":0.7,"max_tokens":256}.
void write_judge_llm_request_json(std::string& out, const JudgeLlmRequest& r) {
  Members m(out);
  json::write_json_double(m.key("temperature"), r.temperature);
  if (r.max_tokens) json::write_json_unsigned(m.key("max_tokens"), *r.max_tokens);
  if (r.reasoning_effort) json::write_json_string(m.key("reasoning_effort"), *r.reasoning_effort);
}

// The default record gives {"timeout_ms":60000,"max_retries":0,"max_retry_delay_ms":5000}.
void write_judge_llm_transport_json(std::string& out, const JudgeLlmTransport& t) {
  Members m(out);
  json::write_json_unsigned(m.key("timeout_ms"), t.timeout_ms);
  json::write_json_unsigned(m.key("max_retries"), t.max_retries);
  json::write_json_unsigned(m.key("max_retry_delay_ms"), t.max_retry_delay_ms);
}

void write_judge_llm_local_json(std::string& out, const JudgeLlmLocal& l) {
  Members m(out);
  json::write_json_string(m.key("base_url"), l.base_url);
  json::write_json_string(m.key("api_key_env"), l.api_key_env);
}

// Each nested record goes in at the place of its key, so the inner braces follow "request": and
// "transport": in the same output. local is left out entirely when unset.
void write_judge_llm_config_json(std::string& out, const JudgeLlmConfig& c) {
  Members m(out);
  json::write_json_string(m.key("provider"), c.provider);
  json::write_json_string(m.key("model"), c.model);
  write_judge_llm_request_json(m.key("request"), c.request);
  write_judge_llm_transport_json(m.key("transport"), c.transport);
  if (c.local) write_judge_llm_local_json(m.key("local"), *c.local);
}

// on goes through the generic compact writer, so a null gate is written as null and an empty
// mapping as {}.
void write_judge_definition_json(std::string& out, const JudgeDefinition& d) {
  Members m(out);
  json::write_json_string(m.key("name"), d.name);
  if (d.description) json::write_json_string(m.key("description"), *d.description);
  json::write_json(m.key("on"), d.on);
  write_judge_llm_config_json(m.key("llm"), d.llm);
  if (d.instructions) json::write_json_string(m.key("instructions"), *d.instructions);
}

}  // namespace judges
