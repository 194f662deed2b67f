/*
 * Wraps JSON parsing, writing and member reads so that malformed text gives an empty optional, and
 * a missing or mistyped member gives the caller's fallback. The typed readers share GetMember,
 * whose pointer refers into the object passed in and is valid no longer than that member.
 */
#include "platform/json.h"

#include <cmath>
#include <limits>

namespace platform {

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const std::exception& e) {
    if (error) *error = e.what();
  }
  return std::nullopt;
}

std::string ToJsonText(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

const Json* GetMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

std::string GetString(const Json& object, std::string_view key, std::string_view fallback) {
  const Json* member = GetMember(object, key);
  if (!member || !member->is_string()) return std::string(fallback);
  return member->get_ref<const std::string&>();
}

int64_t GetInt(const Json& object, std::string_view key, int64_t fallback) {
  const Json* member = GetMember(object, key);
  if (!member) return fallback;
  // Must precede the is_number_integer test, which also accepts unsigned values and would let
  // those above the int64 maximum wrap to negative.
  if (member->is_number_unsigned()) {
    uint64_t value = member->get<uint64_t>();
    return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
               ? fallback
               : static_cast<int64_t>(value);
  }
  if (member->is_number_integer()) return member->get<int64_t>();
  if (member->is_number_float()) {
    double value = member->get<double>();
    // 3.0 gives 3, while 3.5 gives the fallback. The bound lies just under 2^63, about 9.223e18,
    // beyond which the cast is undefined.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.2e18)
      return static_cast<int64_t>(value);
  }
  return fallback;
}

bool GetBool(const Json& object, std::string_view key, bool fallback) {
  const Json* member = GetMember(object, key);
  return member && member->is_boolean() ? member->get<bool>() : fallback;
}

}  // namespace platform
