// Kit: the per-engine home of the UI kit (theme, interface-sound hook, cached shapes) and the
// small builders every kit control is made of. Screens include ui/kit.h.
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render_device.h"
#include "engine/ui_event.h"
#include "engine/ui_text.h"
#include "ui/theme.h"

namespace engine {
class Engine;
class Node;
class UIImage;
}  // namespace engine

namespace ui {

// Interface sounds a control can ask for. The kit only announces them (Kit::onSound); the app's
// sound manager decides what each one sounds like.
enum class Sound { None, Click, Ok, Cancel, Open, Close, Wrong };

// A rounded shape in the art's manner: dark outline of even weight, the swatch's face over its
// rim, an optional glint at the top left. A silhouette is the bare shape in white (shadows).
struct Shape {
  Swatch swatch;
  float radius = 0.0f;  // canvas units; clamped to half the shape's size when drawn
  bool highlight = false;
  bool silhouette = false;
};

// One per engine, on a persistent node named "UIKit" made by the first control that asks.
class Kit : public engine::Component {
 public:
  // Pixels of a shape sprite per canvas unit: sharp up to twice the design resolution.
  static constexpr float kSupersample = 2.0f;

  static Kit& For(engine::Engine& engine);

  const Theme& GetTheme() const { return theme_; }
  // Restyles controls built from now on and sets the theme's fonts as the engine's text fonts.
  void SetTheme(Theme theme);

  // Raised for every kit control that makes a sound (a button's `sound`, a tab switch).
  // The sound manager adds a listener; nothing plays while nobody listens.
  engine::UIEvent<Sound> onSound;
  void PlaySound(Sound sound) const {
    if (sound != Sound::None) onSound.Invoke(sound);
  }

  // The shape as a nine-slice sprite on `image` (corners kept, sides stretched); sprites are
  // rasterised once per shape and shared.
  void Paint(engine::UIImage* image, const Shape& shape);
  size_t CachedShapes() const { return sprites_.size(); }

 protected:
  void Awake() override;

 private:
  struct Sprite {
    engine::TexturePtr texture;
    float side = 0, bottom = 0;  // slice borders, sprite pixels (top = left = right = side)
  };
  const Sprite& SpriteFor(const Shape& shape);

  Theme theme_ = Theme::Default();
  std::map<std::string, Sprite> sprites_;
};

// --- builders: every call makes one child node of `parent` and returns what it made ---

// A node filling its parent.
engine::Node* Box(engine::Node* parent, const std::string& name);
// A node of a fixed size pinned at one anchor point of its parent (see RectTransform::Pin).
engine::Node* Pinned(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size,
                     engine::Vec2 position = {});
// Text filling `parent`, sized, weighted and coloured by its role.
engine::Text* Label(engine::Node* parent, const std::string& text, TextRole role = TextRole::Body,
                    engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
// An icon from the assets (e.g. "icons/home") filling `parent`, aspect kept; untinted. An empty
// path gives the place with no picture yet.
engine::UIImage* Icon(engine::Node* parent, const std::string& path);
// A raised rounded shape filling `node`: a "Shadow" child and a "Face" child standing dropDepth
// above it. Returns the face; put content on the face.
engine::UIImage* Raised(engine::Node* node, const Shape& shape);
// A flat rounded shape filling `node` (fields, rows, tracks), drawn on the node itself.
engine::UIImage* Flat(engine::Node* node, const Shape& shape);
// A panel of the theme's paper: raised, rounded, blocks taps to what is behind it. Returns the
// face, where its content goes.
engine::Node* Panel(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size,
                    engine::Vec2 position = {});
// A full-screen dimming layer that swallows taps (behind modal panels).
engine::Node* Backdrop(engine::Node* parent, const std::string& name);
// A screen of its own in the scene being built: the main camera (sky colour behind), a canvas
// named `name` and, when `picture` is given and found, that picture filling it. Returns the canvas.
engine::Node* MakeScreen(engine::Engine& engine, const std::string& name, const std::string& picture = "");

}  // namespace ui
