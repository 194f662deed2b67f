/*
 * Chooses a folder for pictures and writes PNG bytes there through WriteFileAtomic, so a file of
 * the same name is replaced. SavePhotoFile uses the folder it is given and hands back the reason
 * for a failure. DesktopGallery tries its configured folder, falls back to the data folder and
 * logs the outcome.
 */
#include "platform/gallery.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/log.h"
#include "platform/process.h"

namespace platform {

std::filesystem::path UserPicturesFolder() {
  const char* home = std::getenv("HOME");
  // Stays empty when HOME is unset or relative; SavePhotoFile refuses an empty folder.
  std::filesystem::path fallback =
      home && home[0] == '/' ? std::filesystem::path(home) / "Pictures" : std::filesystem::path();
  std::string out;
  if (!RunAndRead({"xdg-user-dir", "PICTURES"}, &out)) return fallback;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  std::filesystem::path named(out);
  if (out.empty() || !named.is_absolute()) return fallback;
  // xdg-user-dir prints the home folder itself when no pictures folder is configured, and photos
  // should not land there. Normalizing compares the paths as text, without touching the disk.
  if (home && named.lexically_normal() == std::filesystem::path(home).lexically_normal()) return fallback;
  return named;
}

std::optional<std::filesystem::path> SavePhotoFile(const std::filesystem::path& folder, std::string_view png,
                                                   std::string_view fileName, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::filesystem::path> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (folder.empty()) return fail("no Pictures folder");
  if (!DataFolder::IsSafeName(fileName)) return fail("refused file name");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // This test decides, not the error from create_directories, so a folder that already existed
  // passes too.
  if (!std::filesystem::is_directory(folder, ec)) return fail("cannot make the folder " + folder.string());
  std::filesystem::path target = folder / std::string(fileName);
  std::string why;
  if (!WriteFileAtomic(target, png, &why, 0644)) return fail(why);
  return target;
}

// An empty result makes SavePng skip straight to the data folder.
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
  // Checked before any folder is made, so a refused name leaves nothing behind.
  if (!DataFolder::IsSafeName(fileName)) {
    Log::Error("Gallery: refused file name");
    return std::nullopt;
  }
  std::error_code ec;
  std::optional<std::filesystem::path> folder;
  std::string error;
  // The pictures folder must already exist; only the "Historias" folder inside it is created.
  if (!picturesDir_.empty() && std::filesystem::is_directory(picturesDir_, ec)) {
    std::filesystem::path albums = picturesDir_ / "Historias";
    if (std::filesystem::is_directory(albums, ec) || ::mkdir(albums.c_str(), 0755) == 0)
      folder = albums;
  }
  // Reached when the pictures folder is empty or missing, or when its "Historias" folder cannot be
  // made.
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
