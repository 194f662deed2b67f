// FilmPanel: the playback half of the film panel, which the film maker and the player share:
// the panel itself, the play/stop toggle, the keyframe strip with its markers and playhead, and
// the film panel's component with its timeline clock.
#pragma once

#include "engine/math.h"

namespace engine {
class Node;
}  // namespace engine
namespace ui {
class Button;
}  // namespace ui
class FilmMakerUI;
class Timeline;

struct FilmPanel {
  // Where the pieces stand; the defaults are the film maker's wide panel.
  struct Layout {
    engine::Vec2 size{1180, 150};
    engine::Vec2 position{0, 12};  // the panel's offset above the bottom centre of the canvas
    float playX = 100;             // the play toggle's left edge in the panel
    float stripX = 296;            // the strip's left edge in the panel
    float stripY = -16;            // the strip's offset from the panel's middle
    float stripWidth = 440;
    bool counter = true;           // the "k/n (max-n)" line above the strip
  };

  engine::Node* face = nullptr;  // the panel's face, where the owner adds its own buttons
  FilmMakerUI* film = nullptr;
  Timeline* timeline = nullptr;
  ui::Button* play = nullptr;

  // Builds the panel on `canvas`; the film panel's component and its timeline go on `owner`,
  // which must stay active while the panel is hidden (the clock keeps running). `inGame`:
  // the film maker's panel (starts hidden, play waits for a second keyframe), not the player's.
  static FilmPanel Build(engine::Node* canvas, engine::Node* owner, const Layout& layout, bool inGame);
};
