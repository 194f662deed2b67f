// SharePanel: the desktop share sheet: the photo's path to the clipboard, its folder opened in
// the file manager, or close; opened behind the parental gate.
#pragma once

#include "engine/component.h"
#include "platform/share_sheet.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class SharePanel : public engine::Component {
 public:
  static constexpr const char* kCopied = "Copiamos la ruta de la foto.";
  static constexpr const char* kNotCopied = "No pudimos copiar la ruta.";
  static constexpr const char* kOpened = "Abrimos la carpeta de la foto.";
  static constexpr const char* kNotOpened = "No pudimos abrir la carpeta.";

  platform::DesktopShareActions actions;  // configured (the opener, the clipboard)
  engine::Node* panel = nullptr;          // configured
  engine::Text* title = nullptr;
  engine::Text* text = nullptr;
  engine::Text* path = nullptr;
  engine::Text* status = nullptr;

  // The panel and its buttons under `overlays` (a canvas), hidden.
  static SharePanel* Build(engine::Node* overlays);

  // Asks the parental gate first; the panel opens on a right answer.
  void ShowBehindGate(const platform::ShareRequest& request);
  void Show(const platform::ShareRequest& request);
  void CopyPath();
  void OpenFolder();
  void Close();
  bool IsOpen() const;
  const platform::ShareRequest& Request() const { return request_; }

 private:
  const std::filesystem::path* File() const;
  void Say(const char* message);

  platform::ShareRequest request_;
};
