/*
 * Holds the theme and draws the kit's rounded shapes, and offers the builders that assemble
 * controls from them. A Shape is written out as SVG text, rasterised through SDL_image, cached
 * under a key made from its look, and put on an image as a nine-slice sprite. The builders fetch
 * the kit through Kit::For and read the theme while they run, so a theme change reaches only what
 * is built later. If rasterising fails, controls fall back to plain coloured rectangles.
 */
#include "ui/kit_core.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/text.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"

namespace ui {
namespace {

// The result closes the colour's quote and leaves the opacity's open, so it fits only between an
// opening fill=" and a closing quote. Opaque (1, 0.5, 0) gives #ff8000" fill-opacity="1.000, since
// 127.5 rounds to 128, hex 80.
std::string SvgColor(engine::Color c) {
  auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char buf[48];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x\" fill-opacity=\"%.3f", channel(c.r), channel(c.g), channel(c.b),
                std::clamp(c.a, 0.0f, 1.0f));
  return buf;
}

std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string RoundRect(float x, float y, float w, float h, float r, const std::string& rest) {
  return "<rect x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) + "\" rx=\"" +
         Num(r) + "\" ry=\"" + Num(r) + "\" " + rest + "/>";
}

// Returns null when any stage fails, and Paint handles that. SDL reads the SVG text in place, so
// `svg` has to outlive the load.
engine::TexturePtr Rasterise(const std::string& svg, int width, int height, const std::string& name) {
  SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
  // The sized SVG loader leaves the stream open, so it is closed here on success and failure
  // alike.
  SDL_RWclose(rw);
  if (!surface) return nullptr;
  engine::Image image = engine::Image::FromSurface(surface);
  SDL_FreeSurface(surface);
  if (image.Empty()) return nullptr;
  return engine::Texture::FromImage(std::move(image), name);
}

}  // namespace

Kit& Kit::For(engine::Engine& engine) {
  // The kit lives on a top-level node of its own: look there before walking the whole world,
  // since every control asks for it and a list of hundreds of entries made that walk quadratic.
  for (engine::Node* root : engine.RootNodes())
    if (auto* kit = root->GetComponent<Kit>()) return *kit;
  // A kit placed deeper in the tree is still found, which keeps a second one from being made
  // beside it.
  if (auto* existing = engine.FindComponent<Kit>(true)) return *existing;
  engine::Node* node = engine.CreateNode("UIKit");
  node->SetPersistent(true);
  return *node->AddComponent<Kit>();
}

// Passes the default theme through SetTheme so that its fonts are installed too, not only its
// colours.
void Kit::Awake() { SetTheme(theme_); }

void Kit::SetTheme(Theme theme) {
  theme_ = std::move(theme);
  // The keys leave out the outline width and the ink colour, so without this a new theme would be
  // served sprites drawn with the old ones.
  sprites_.clear();
  std::error_code ec;
  const bool regular = !theme_.fontRegular.empty() && std::filesystem::exists(theme_.fontRegular, ec);
  const bool bold = !theme_.fontBold.empty() && std::filesystem::exists(theme_.fontBold, ec);
  // When neither font file exists the engine's current fonts stay. When just one does, the other
  // is passed as an empty path.
  if (regular || bold)
    engine::TextCache::Default().SetFontPaths(regular ? theme_.fontRegular : std::string(),
                                              bold ? theme_.fontBold : std::string());
}

const Kit::Sprite& Kit::SpriteFor(const Shape& shape) {
  const float ow = shape.silhouette ? 0.0f : theme_.outlineWidth;
  // Rounded to half units so that nearly equal radii share a sprite: 10.3 becomes 10.5. Negative
  // radii become 0.
  const float r = std::max(0.0f, std::round(shape.radius * 2.0f) / 2.0f);
  // Height of the rim showing below the face: a radius of 20 gives 5, and from 32 up it stays at
  // 8. The theme's outline must not be wider than 8, because std::clamp needs its bounds in order.
  const float band = shape.silhouette ? 0.0f : std::clamp(r * 0.25f, ow, 8.0f);
  // Silhouettes leave the colours out of the key, so shadows of differently coloured controls can
  // share one sprite.
  const std::string key = Num(r) + (shape.silhouette ? " s" : " " + SvgColor(shape.swatch.face) + SvgColor(shape.swatch.rim)) +
                          (shape.highlight ? " h" : "");
  if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;

  // Sprite layout in canvas units: the corners fill the slice borders, and a few units of
  // straight side between them are what stretches.
  const float side = std::ceil(r + ow), bottom = side + band;
  // With radius 24 and outline 3, side is 27, the band 6 and bottom 33, giving 58 by 64 units, or
  // 116 by 128 pixels.
  const float w = 2.0f * side + 4.0f, h = side + bottom + 4.0f;
  // SVG centres a stroke on its path, so insetting by half the outline keeps the whole stroke
  // inside the picture.
  const float o = ow * 0.5f;
  const int wpx = static_cast<int>(std::lround(w * kSupersample)), hpx = static_cast<int>(std::lround(h * kSupersample));
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(wpx) + "\" height=\"" +
                    std::to_string(hpx) + "\" viewBox=\"0 0 " + Num(w) + " " + Num(h) + "\">";
  const float bw = w - 2 * o, bh = h - 2 * o;
  if (shape.silhouette) {
    svg += RoundRect(0, 0, w, h, r, "fill=\"#ffffff\"");
  } else {
    svg += RoundRect(o, o, bw, bh, r, "fill=\"" + SvgColor(shape.swatch.rim) + "\"");
    // Shorter than the rim by the band, which leaves the rim visible along the bottom.
    svg += RoundRect(o, o, bw, bh - band, r, "fill=\"" + SvgColor(shape.swatch.face) + "\"");
    // The glint lies wholly inside the top left corner slice, so it keeps its form when the sides
    // stretch.
    if (shape.highlight && r >= 8.0f)
      svg += "<ellipse cx=\"0\" cy=\"0\" rx=\"" + Num(r * 0.3f) + "\" ry=\"" + Num(r * 0.13f) +
             "\" fill=\"#ffffff\" fill-opacity=\"0.8\" transform=\"translate(" + Num(o + r * 0.62f) + " " +
             Num(o + r * 0.42f) + ") rotate(-12)\"/>";
    // Only the first seven characters, the # and six digits, are used: the rest of SvgColor's text
    // would set a fill opacity. The ink's alpha is therefore ignored.
    svg += RoundRect(o, o, bw, bh, r, "fill=\"none\" stroke=\"" + SvgColor(theme_.ink).substr(0, 7) +
                                         "\" stroke-width=\"" + Num(ow) + "\"");
  }
  svg += "</svg>";
  Sprite sprite;
  sprite.texture = Rasterise(svg, wpx, hpx, "ui-shape " + key);
  sprite.side = side * kSupersample;
  sprite.bottom = bottom * kSupersample;
  // A null texture is cached as well, so a failed shape is not tried again until the theme is set.
  // References into a std::map survive later insertions, so the result holds until SetTheme clears
  // it.
  return sprites_.emplace(key, std::move(sprite)).first->second;
}

void Kit::Paint(engine::UIImage* image, const Shape& shape) {
  if (!image) return;
  const Sprite& s = SpriteFor(shape);
  image->sprite = s.texture;
  if (!s.texture) {
    // No SVG rasteriser: a plain rectangle in the face colour still shows the control.
    image->type = engine::UIImage::Type::Simple;
    image->color = shape.silhouette ? engine::Color{1, 1, 1, 1} : shape.swatch.face;
    return;
  }
  image->type = engine::UIImage::Type::Sliced;
  image->borderLeft = image->borderRight = image->borderTop = s.side;
  image->borderBottom = s.bottom;
  // Borders are in sprite pixels, and this brings them back to canvas units: 54 pixels become 27
  // units.
  image->borderScale = 1.0f / kSupersample;
  // White shows the sprite's own colours. Paint overwrites any tint, so a caller that wants one
  // sets it afterwards.
  image->color = {1, 1, 1, 1};
}

engine::Node* Box(engine::Node* parent, const std::string& name) {
  engine::Node* n = parent->CreateChild(name);
  n->AddComponent<engine::RectTransform>()->Stretch();
  return n;
}

engine::Node* Pinned(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size,
                     engine::Vec2 position) {
  engine::Node* n = parent->CreateChild(name);
  n->AddComponent<engine::RectTransform>()->Pin(anchor, size, position);
  return n;
}

engine::Text* Label(engine::Node* parent, const std::string& text, TextRole role, engine::TextAnchor align) {
  const Theme& theme = Kit::For(parent->GetEngine()).GetTheme();
  auto* t = Box(parent, "Label")->AddComponent<engine::Text>();
  t->text = text;
  t->fontSize = theme.SizeFor(role);
  t->bold = theme.BoldFor(role);
  t->color = role == TextRole::Caption ? theme.inkSoft : theme.ink;
  t->alignment = align;
  // Text takes no taps, so they reach the control underneath.
  t->raycastTarget = false;
  return t;
}

engine::UIImage* Icon(engine::Node* parent, const std::string& path) {
  auto* image = Box(parent, "Icon")->AddComponent<engine::UIImage>();
  if (!path.empty()) image->SetSpritePath(path);
  image->preserveAspect = true;
  image->raycastTarget = false;
  if (!image->sprite) image->color = {1, 1, 1, 0};  // a missing icon shows nothing, not a block
  return image;
}

engine::UIImage* Raised(engine::Node* node, const Shape& shape) {
  Kit& kit = Kit::For(node->GetEngine());
  const float drop = kit.GetTheme().dropDepth;
  engine::Node* shadowNode = Box(node, "Shadow");
  // Shadow and face are both shorter than the node by the drop: in a node 100 high with a drop of
  // 6, the shadow covers 0 to 94 and the face 6 to 100. The shadow is created first so that the
  // face lies over it.
  shadowNode->GetComponent<engine::RectTransform>()->SetOffsets({0, 0}, {0, -drop});
  auto* shadow = shadowNode->AddComponent<engine::UIImage>();
  Shape silhouette = shape;
  silhouette.silhouette = true;
  kit.Paint(shadow, silhouette);
  shadow->color = kit.GetTheme().shadow;
  shadow->raycastTarget = false;
  engine::Node* faceNode = Box(node, "Face");
  faceNode->GetComponent<engine::RectTransform>()->SetOffsets({0, drop}, {0, 0});
  auto* face = faceNode->AddComponent<engine::UIImage>();
  kit.Paint(face, shape);
  return face;
}

engine::UIImage* Flat(engine::Node* node, const Shape& shape) {
  auto* image = node->AddComponent<engine::UIImage>();
  Kit::For(node->GetEngine()).Paint(image, shape);
  return image;
}

engine::Node* Panel(engine::Node* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 size,
                    engine::Vec2 position) {
  const Theme& theme = Kit::For(parent->GetEngine()).GetTheme();
  engine::Node* n = Pinned(parent, name, anchor, size, position);
  // The returned face is a child of the pinned node and a sibling of the shadow, so hiding or
  // moving it alone leaves the shadow behind.
  return Raised(n, {theme.paper, theme.cornerRadius})->GetNode();
}

engine::Node* Backdrop(engine::Node* parent, const std::string& name) {
  engine::Node* n = Box(parent, name);
  n->AddComponent<engine::UIImage>()->color = Kit::For(parent->GetEngine()).GetTheme().backdrop;
  return n;
}

engine::Node* MakeScreen(engine::Engine& engine, const std::string& name, const std::string& picture) {
  auto* cam = engine.CreateNode("Main Camera")->AddComponent<engine::Camera>();
  cam->isMain = true;
  cam->backgroundColor = Kit::For(engine).GetTheme().sky;
  engine::Node* canvas = engine.CreateNode(name);
  canvas->AddComponent<engine::Canvas>();
  if (!picture.empty()) {
    auto* image = Box(canvas, "Backdrop")->AddComponent<engine::UIImage>();
    image->SetSpritePathToFit(picture);
    image->raycastTarget = false;
    // With no picture loaded the image turns transparent and the camera's sky colour shows
    // instead.
    if (!image->sprite) image->color = {1, 1, 1, 0};
  }
  return canvas;
}

}  // namespace ui
