// The app's persistent data folder: where it lives, its subfolders, and safe file read/write.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DataFolder {
 public:
  // $XDG_DATA_HOME/historias, or ~/.local/share/historias when XDG_DATA_HOME is unset or relative.
  static std::filesystem::path DefaultRoot();

  // `root` is usually DefaultRoot() or the --data-dir of the command line.
  explicit DataFolder(std::filesystem::path root);

  // Creates the folder (and missing parents) with mode 0700; an existing folder is kept as is.
  bool Ensure(std::string* error = nullptr) const;
  const std::filesystem::path& Root() const { return root_; }

  // Path of `name` directly inside the root; empty when the name is not a plain file name.
  std::optional<std::filesystem::path> File(std::string_view name) const;
  // Creates (0700) and returns the subfolder `name`, e.g. "Thumbs" or "Screenshots".
  std::optional<std::filesystem::path> Subfolder(std::string_view name,
                                                 std::string* error = nullptr) const;

  // A plain file name: not empty, not "." or "..", no "/", no NUL (so never absolute either).
  static bool IsSafeName(std::string_view name);
  // `folder` / `name`, refused unless IsSafeName(name).
  static std::optional<std::filesystem::path> Join(const std::filesystem::path& folder,
                                                   std::string_view name);

 private:
  std::filesystem::path root_;
};

// Whole-file read; nothing on a missing or unreadable file (the reason goes to `error`).
std::optional<std::string> ReadFile(const std::filesystem::path& path, std::string* error = nullptr);

// Writes a temporary file beside `path`, fsyncs it, renames it over `path` and fsyncs the folder,
// so a crash leaves either the old content or the new one, never a torn file.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view data,
                     std::string* error = nullptr, unsigned mode = 0600);

}  // namespace platform
