// The system share sheet: subject, title, text and files handed to another app.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/data_folder.h"

namespace platform {

struct ShareRequest {
  std::string subject;
  std::string title;
  std::string text;
  std::vector<std::filesystem::path> files;
};

struct ShareResult {
  bool ok = false;
  std::vector<std::filesystem::path> shared;  // where the desktop put the copies
  std::string error;
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual ShareResult Show(const ShareRequest& request) = 0;
};

// The desktop "shares" by copying the files into the data folder's "Shared" folder, where the
// user can pick them up. It never runs another program.
class DesktopShareSheet : public ShareSheet {
 public:
  explicit DesktopShareSheet(DataFolder dataFolder) : dataFolder_(std::move(dataFolder)) {}
  ShareResult Show(const ShareRequest& request) override;
  const ShareRequest& LastRequest() const { return last_; }

 private:
  DataFolder dataFolder_;
  ShareRequest last_;
};

// What the desktop share panel offers for a shared file: its path to the clipboard, or its
// folder opened in the file manager. The opener is started by argument list, never a shell.
class DesktopShareActions {
 public:
  std::vector<std::string> opener = {"xdg-open"};
  // Puts text on the system clipboard; the window layer supplies it (none: copying fails).
  std::function<bool(const std::string&)> clipboard;

  bool CopyPath(const std::filesystem::path& file, std::string* error = nullptr) const;
  bool OpenFolder(const std::filesystem::path& file, std::string* error = nullptr) const;
};

}  // namespace platform
