// CustomizerScreen: the film maker's dressing screen on the UI kit (tabs, garment grid, colour
// button and picker, and a preview avatar filmed off stage), and its opening on the avatar
// being edited.
#pragma once

namespace engine {
class Engine;
}
class UICustomizer;
class FilmMakerPanels;

class CustomizerScreen {
 public:
  CustomizerScreen() = delete;

  // The screen, closed, on a canvas of its own between the editor's and the menus'; registered
  // as the interface manager's customizer, with its preview as the interface manager's avatar.
  static UICustomizer* Build(engine::Engine& engine);

  // The film maker's panels open it for the bottom menu's customizer step and close it with
  // the others.
  static void Attach(FilmMakerPanels& panels, UICustomizer& screen);

  // The bottom menu's customizer step: the edited avatar's action on every avatar with its id,
  // then the screen open with the preview dressed as that avatar is dressed now. Nothing
  // without an avatar to edit.
  static bool OpenOnEditedAvatar(UICustomizer& screen);

  // Preview figure size on screen, canvas units (the render target is twice as sharp).
  static constexpr int kPreviewWidth = 264;
  static constexpr int kPreviewHeight = 440;
};
