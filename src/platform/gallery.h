// The device's photo gallery: saving an encoded image where the user finds their pictures.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/data_folder.h"

namespace platform {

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
