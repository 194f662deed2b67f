// UIIngameMainMenu: the film maker's small menu panel (share, save, load, leave).
#pragma once

#include <functional>

#include "engine/component.h"

namespace engine {
class Node;
}

class UIIngameMainMenu : public engine::Component {
 public:
  engine::Node* panel = nullptr;
  // Opens the film list of the film maker (UIMovies); set by the layout.
  std::function<void()> openFilmList;

  void Switch();
  void Share();
  void Save();
  void Load();
  void Cancel();
  bool IsOpen() const { return open; }

 protected:
  void Start() override;

 private:
  void Hide();
  bool open = false;
};

// The panel and the round button that switches it, on `canvas` (next to the hamburger).
UIIngameMainMenu* BuildIngameMainMenu(engine::Node* canvas);
