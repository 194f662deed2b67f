// Text helpers of the stored formats: cutting at a one-character separator, reading integers.
#pragma once

#include <charconv>
#include <string_view>
#include <vector>

// "a||b|" at '|' gives "a", "", "b", "": stored formats count on the empty pieces.
inline std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// The whole text as a decimal integer ("-12"; no spaces, no '+', nothing after the digits).
// False, with `out` untouched, on anything else and on a value that does not fit.
template <typename Int>
bool ParseInteger(std::string_view text, Int* out) {
  Int value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return false;
  *out = value;
  return true;
}

// An integer field of the stored film texts: as ParseInteger, and a leading '+' is taken too,
// since other writers of the format put one.
inline bool ParseStoredInt(std::string_view text, int* out) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  return ParseInteger(text, out);
}
