// UIImage and RawImage: pictures on a canvas (a sprite with optional 9-slice, or any texture).
#pragma once

#include <string>

#include "engine/ui_canvas.h"

namespace engine {

// With no sprite it draws a plain rectangle in its colour (panels, backdrops). Sliced keeps the
// sprite's border (in sprite pixels, times borderScale in canvas units) unstretched.
class UIImage : public Graphic {
 public:
  enum class Type { Simple, Sliced };

  TexturePtr sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  float borderScale = 1.0f;

  // Loads from the app's resources; a missing picture leaves the image empty.
  void SetSpritePath(const std::string& path);
  // The same, an SVG rasterized as wide as the image is drawn, and again whenever it is drawn
  // wider (a bigger window): a picture that fills the screen costs what the screen does, not
  // the size its art was drawn at. Setting `sprite` afterwards stops the fitting.
  void SetSpritePathToFit(const std::string& path);
  void Draw(RenderDevice& device, float alpha) override;

 private:
  void Fit();
  std::string fitPath_;
  int fitWidth_ = 0;
  const Texture* fitted_ = nullptr;
};

// Shows a texture as it is, a render target included (live portraits); uvRect picks a part
// of it in texture coordinates (origin top-left).
class RawImage : public Graphic {
 public:
  TexturePtr texture;
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  void Draw(RenderDevice& device, float alpha) override;
};

}  // namespace engine
