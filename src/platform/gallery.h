// The device's photo gallery: saving an encoded image where the user finds their pictures.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data_folder.h"

namespace platform {

// The user's Pictures folder: what `xdg-user-dir PICTURES` names, else ~/Pictures (also when it
// names the home folder itself, which is its answer for "not set").
std::filesystem::path UserPicturesFolder();
// Writes PNG bytes as <folder>/<fileName>, making the folder when needed; where it went, or
// nothing with the reason in *error.
std::optional<std::filesystem::path> SavePhotoFile(const std::filesystem::path& folder, std::string_view png,
                                                   std::string_view fileName, std::string* error = nullptr);

class Gallery {
 public:
  virtual ~Gallery() = default;
  // Saves PNG bytes as `fileName` (a plain file name) and returns where it went.
  virtual std::optional<std::filesystem::path> SavePng(std::string_view png,
                                                       std::string_view fileName) = 0;
};

// Saves into <Pictures>/Historias when the user has a Pictures folder (XDG_PICTURES_DIR or
// ~/Pictures), otherwise into the data folder's "Screenshots".
class DesktopGallery : public Gallery {
 public:
  explicit DesktopGallery(DataFolder dataFolder, std::filesystem::path picturesDir = DefaultPictures());
  std::optional<std::filesystem::path> SavePng(std::string_view png,
                                               std::string_view fileName) override;
  static std::filesystem::path DefaultPictures();

 private:
  DataFolder dataFolder_;
  std::filesystem::path picturesDir_;
};

}  // namespace platform
