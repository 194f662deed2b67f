// Debug log to a file in the data folder and to stderr, with every line scrubbed of credentials.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

class Log {
 public:
  // Appends to `file` (created 0600). Lines below `minLevel` are dropped everywhere.
  static bool Open(const std::filesystem::path& file);
  static void Close();
  static void SetLevel(LogLevel minLevel);
  static void SetStderr(bool enabled);

  static void Write(LogLevel level, std::string_view message);
  static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }

  // Replaces credential values (auth=..., token and password JSON members, Bearer ...) by "***".
  static std::string Redact(std::string_view line);
};

}  // namespace platform
