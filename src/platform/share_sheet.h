// The system share sheet: subject, title, text and files handed to another app.
#pragma once

#include <filesystem>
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

}  // namespace platform
