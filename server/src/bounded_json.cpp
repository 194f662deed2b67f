/*
 * Parses JSON text in two passes: a streaming pass counts values and open containers without
 * keeping them, and only text that passes is parsed again into a tree. A handler that returns
 * false stops the first pass, and the flag it set selects the error message. Utf8Prefix stands
 * apart and shortens text at a character boundary.
 */
#include "bounded_json.h"

namespace server {

namespace {

using nlohmann::json;

class Limiter : public nlohmann::json_sax<json> {
 public:
  bool tooDeep = false, tooMany = false;

  bool null() override { return Count(); }
  bool boolean(bool) override { return Count(); }
  bool number_integer(number_integer_t) override { return Count(); }
  bool number_unsigned(number_unsigned_t) override { return Count(); }
  bool number_float(number_float_t, const string_t&) override { return Count(); }
  bool string(string_t&) override { return Count(); }
  bool binary(binary_t&) override { return Count(); }
  bool start_object(std::size_t) override { return Open(); }
  // Keys are not counted: {"a":1} is two values, the object and the 1.
  bool key(string_t&) override { return true; }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool Count() {
    if (++values_ <= kMaxJsonValues) return true;
    tooMany = true;
    return false;
  }
  bool Open() {
    if (!Count()) return false;
    if (++depth_ <= kMaxJsonNesting) return true;
    tooDeep = true;
    return false;
  }
  bool Close() {
    // Depth falls again on closing, so siblings do not add up: [[],[]] reaches depth 2.
    --depth_;
    return true;
  }
  size_t values_ = 0, depth_ = 0;
};

}  // namespace

bool ParseBounded(const std::string& text, json* out, std::string* error) {
  Limiter limiter;
  if (!json::sax_parse(text, &limiter)) {
    if (limiter.tooDeep)
      *error = "Invalid data; data is nested deeper than 32 levels";
    else if (limiter.tooMany)
      *error = "Invalid data; a write holds at most " + std::to_string(kMaxJsonValues) + " values";
    else
      *error = "Invalid data; couldn't parse JSON object, array, or value.";
    return false;
  }
  *out = json::parse(text, nullptr, false);
  if (out->is_discarded()) {
    *error = "Invalid data; couldn't parse JSON object, array, or value.";
    return false;
  }
  return true;
}

std::string Utf8Prefix(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  // For "aé" (3 bytes) and a limit of 2, text[2] is a continuation byte, so end drops to 1 and "a"
  // is returned.
  size_t end = bytes;
  // Step back over continuation bytes to the start of the sequence that would be cut.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace server
