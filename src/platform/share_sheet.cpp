/*
 * Shares files on the desktop by copying them into the "Shared" subfolder of the data folder, and
 * offers two actions on a file: putting its path on the clipboard and opening its folder through
 * Launch.
 */
#include "platform/share_sheet.h"

#include "platform/log.h"
#include "platform/process.h"

namespace platform {

ShareResult DesktopShareSheet::Show(const ShareRequest& request) {
  last_ = request;
  ShareResult result;
  auto folder = dataFolder_.Subfolder("Shared", &result.error);
  if (!folder) {
    Log::Error("ShareSheet: " + result.error);
    return result;
  }
  // The first failure ends the loop, so result.shared may list earlier copies while ok stays
  // unset.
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

bool DesktopShareActions::CopyPath(const std::filesystem::path& file, std::string* error) const {
  if (!clipboard || !clipboard(file.string())) {
    if (error) *error = "the clipboard cannot be used";
    return false;
  }
  return true;
}

bool DesktopShareActions::OpenFolder(const std::filesystem::path& file, std::string* error) const {
  std::error_code ec;
  // A directory is opened itself, and anything else gives its parent, even if the file is gone. A
  // bare name such as "a.txt" has an empty parent and is refused below.
  std::filesystem::path folder = std::filesystem::is_directory(file, ec) ? file : file.parent_path();
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
    if (error) *error = "no folder to open";
    return false;
  }
  if (opener.empty()) return false;
  // Copied so that the folder is added, as the last argument, for this call only.
  std::vector<std::string> argv = opener;
  argv.push_back(folder.string());
  std::string why;
  if (!Launch(argv, &why)) {
    Log::Error("ShareSheet: " + why);
    if (error) *error = why;
    return false;
  }
  return true;
}

}  // namespace platform
