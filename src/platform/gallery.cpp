#include "platform/gallery.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/log.h"

namespace platform {

std::filesystem::path DesktopGallery::DefaultPictures() {
  const char* xdg = std::getenv("XDG_PICTURES_DIR");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::filesystem::path(home) / "Pictures";
  return {};
}

DesktopGallery::DesktopGallery(DataFolder dataFolder, std::filesystem::path picturesDir)
    : dataFolder_(std::move(dataFolder)), picturesDir_(std::move(picturesDir)) {}

std::optional<std::filesystem::path> DesktopGallery::SavePng(std::string_view png,
                                                             std::string_view fileName) {
  if (!DataFolder::IsSafeName(fileName)) {
    Log::Error("Gallery: refused file name");
    return std::nullopt;
  }
  std::error_code ec;
  std::optional<std::filesystem::path> folder;
  std::string error;
  if (!picturesDir_.empty() && std::filesystem::is_directory(picturesDir_, ec)) {
    std::filesystem::path albums = picturesDir_ / "Historias";
    if (std::filesystem::is_directory(albums, ec) || ::mkdir(albums.c_str(), 0755) == 0)
      folder = albums;
  }
  if (!folder) folder = dataFolder_.Subfolder("Screenshots", &error);
  if (!folder) {
    Log::Error("Gallery: " + error);
    return std::nullopt;
  }
  std::filesystem::path target = *folder / std::string(fileName);
  // Pictures are the user's own files: readable like the rest of their Pictures folder.
  if (!WriteFileAtomic(target, png, &error, 0644)) {
    Log::Error("Gallery: " + error);
    return std::nullopt;
  }
  Log::Info("Gallery: saved " + target.string());
  return target;
}

}  // namespace platform
