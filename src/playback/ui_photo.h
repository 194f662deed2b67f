// UIPhoto: the film maker's scene photo: a flash, the shutter sound, the stage's capture saved
// as a PNG in the user's Pictures folder, then the share sheet with the backend's texts.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"
#include "platform/share_sheet.h"

namespace engine {
class Image;
class Node;
}  // namespace engine
class Screenshot;
class SoundSource;

// The local time from `clock` when there is one (tests fix it), else the system's.
std::tm LocalTime(const std::function<std::tm()>& clock);

class UIPhoto : public engine::Component {
 public:
  static constexpr const char* kDefaultSubject = "Mirel World";
  static constexpr const char* kDefaultTitle = "¡Compartí esta escena de Mirel World!";
  static constexpr const char* kDefaultText = "¡Mirá la escena que creé en Mirel World!";

  Screenshot* screenShot = nullptr;  // configured: the stage camera's capture
  engine::Node* flash = nullptr;     // configured: white overlay
  platform::ShareRequest share;
  SoundSource* asource = nullptr;  // shutter sound, taken from the same node when it starts

  // Configured: where photos go (the user's Pictures folder), the local time, and the share
  // sheet (the desktop panel, behind the parental gate).
  std::filesystem::path folder;
  std::function<std::tm()> now;
  std::function<void(const platform::ShareRequest&)> openShareSheet;

  void TakePhoto();
  // "Screenshot" + dd-MM-yyyy-HH-mm-ss + ".png".
  static std::string PhotoName(const std::tm& when);
  const std::optional<std::filesystem::path>& LastPhoto() const { return lastPhoto_; }

 protected:
  void Start() override;

 private:
  void OnShot(const engine::Image& image);

  std::optional<std::filesystem::path> lastPhoto_;
};
