// UIExportVideo: the player's "Exportar video": the story rendered into a video file beside the
// photos by the app's own export process, with a progress bar and a cancel.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "platform/process.h"
#include "platform/video_export.h"

namespace engine {
class Node;
class RectTransform;
class Text;
}  // namespace engine

class UIExportVideo : public engine::Component {
 public:
  static constexpr const char* kTitle = "Exportar video";
  static constexpr const char* kWorking = "Estamos armando tu video…";
  static constexpr const char* kDone = "¡Listo! Tu video está en ";
  static constexpr const char* kFailed = "No pudimos exportar el video. Probá de nuevo.";
  static constexpr const char* kCancelled = "Cancelaste el video.";
  static constexpr const char* kNothing = "Esta historia todavía no tiene momentos.";

  engine::Node* panel = nullptr;          // configured
  engine::RectTransform* fill = nullptr;  // configured: the progress bar's filled part
  float fillWidth = 600.0f;               // configured: its width when full
  engine::Text* status = nullptr;         // configured
  engine::Node* cancelButton = nullptr;   // configured: shown while exporting
  engine::Node* startButtons = nullptr;   // configured: shown otherwise

  // Configured: where videos go (beside the photos), the local time, the export program
  // (the app binary itself), the packaged assets, the picture size, and the story to export.
  std::filesystem::path folder;
  std::function<std::tm()> now;
  std::string program;
  std::filesystem::path assets;
  int width = 1280, height = 720;
  std::function<std::vector<std::string>()> keyframes;
  std::function<int()> speed;

  // The panel and its buttons under `overlays` (a canvas), hidden.
  static UIExportVideo* Build(engine::Node* overlays);

  void Open();
  void Close();
  void Export(platform::VideoExporter::Format format);
  void Cancel();
  bool Exporting() const { return child_ != nullptr; }
  float Progress() const { return progress_; }
  const std::filesystem::path& Output() const { return out_; }
  // "Historia" + dd-MM-yyyy-HH-mm-ss + the format's extension.
  static std::string VideoName(const std::tm& when, platform::VideoExporter::Format format);

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Finished(int exitCode);
  void RemoveLeftovers();
  void SetProgress(float p);
  void Say(const std::string& text);
  void ShowButtons();

  std::unique_ptr<platform::ChildProcess> child_;
  std::filesystem::path filmFile_;
  std::filesystem::path out_;
  std::string pending_;
  float progress_ = 0.0f;
  bool cancelled_ = false;
};
