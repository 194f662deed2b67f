// Base64 with the standard alphabet and padding, no line breaks; decoding is strict.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string Base64Encode(std::string_view bytes);
// Nothing unless `text` is canonical Base64: length a multiple of 4, alphabet characters only,
// padding only at the end, and zero unused bits.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace platform
