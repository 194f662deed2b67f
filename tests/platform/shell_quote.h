// One argument for /bin/sh, in single quotes, for tests that run the app binary.
#pragma once

#include <string>

namespace platform_test {

inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace platform_test
