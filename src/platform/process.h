// Starting other programs by argument list, never through a shell, so no file name or text can
// turn into a command.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs argv[0] (looked up on PATH) and waits; its standard output goes to *out. False when it
// could not start or did not exit with 0.
bool RunAndRead(const std::vector<std::string>& argv, std::string* out, std::string* error = nullptr);
// Starts argv[0] and does not wait for it.
bool Launch(const std::vector<std::string>& argv, std::string* error = nullptr);

}  // namespace platform
