#include "platform/share_sheet.h"

#include "platform/log.h"

namespace platform {

ShareResult DesktopShareSheet::Show(const ShareRequest& request) {
  last_ = request;
  ShareResult result;
  auto folder = dataFolder_.Subfolder("Shared", &result.error);
  if (!folder) {
    Log::Error("ShareSheet: " + result.error);
    return result;
  }
  for (const auto& file : request.files) {
    auto target = DataFolder::Join(*folder, file.filename().string());
    std::error_code ec;
    if (!target || !std::filesystem::is_regular_file(file, ec)) {
      result.error = "cannot share " + file.string() + ": not a file";
      Log::Error("ShareSheet: " + result.error);
      return result;
    }
    std::filesystem::copy_file(file, *target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
      result.error = "cannot copy " + file.string() + ": " + ec.message();
      Log::Error("ShareSheet: " + result.error);
      return result;
    }
    result.shared.push_back(*target);
    Log::Info("ShareSheet: shared " + target->string());
  }
  result.ok = true;
  return result;
}

}  // namespace platform
