// JSON values that keep member order, with parsing and member reads that never throw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

using Json = nlohmann::ordered_json;

// Nothing on malformed text; the parser's message goes to `error`.
std::optional<Json> ParseJson(std::string_view text, std::string* error = nullptr);
// Compact text; invalid UTF-8 in strings is replaced rather than thrown about.
std::string ToJsonText(const Json& value, int indent = -1);

// Member `key` of an object, or null when `object` is not an object or lacks it.
const Json* GetMember(const Json& object, std::string_view key);
// Each returns `fallback` when the member is missing or of another type.
std::string GetString(const Json& object, std::string_view key, std::string_view fallback = "");
// Integral numbers, and floats with a whole value, that fit in int64.
int64_t GetInt(const Json& object, std::string_view key, int64_t fallback = 0);
bool GetBool(const Json& object, std::string_view key, bool fallback = false);

}  // namespace platform
