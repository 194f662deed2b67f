// SplitText: cutting stored text at a one-character separator, keeping empty pieces.
#pragma once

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
