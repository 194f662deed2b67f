/*
 * Renders the string through the shared TextCache at the canvas scale and draws the resulting
 * texture as one quad placed by the alignment. StyleFor converts canvas units to pixels for the
 * cache, and texture sizes are divided by the same scale to return to canvas units. Drawing and
 * measuring both go through these two steps, so PreferredSize agrees with what Draw shows.
 */
#include "engine/ui_text.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace engine {
namespace {

// Relies on TextAnchor listing its values row by row: MiddleRight is 5, so the column is 5 % 3 = 2
// and the row 5 / 3 = 1. Reordering the enum breaks both helpers.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

}  // namespace

float Text::CanvasScale() const {
  const Canvas* c = GetNode() ? GetNode()->GetComponentInParent<Canvas>() : nullptr;
  return c ? c->Scale() : 1.0f;
}

TextStyle Text::StyleFor(float scale, float widthUnits) const {
  TextStyle style;
  style.size = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  style.bold = bold;
  style.align = Column(alignment) == 0 ? TextAlign::Left : Column(alignment) == 1 ? TextAlign::Center : TextAlign::Right;
  // Rounded down so that a wrapped line is never allowed more pixels than the rectangle has; at
  // least 1, because 0 stands for no wrapping.
  style.wrapWidth = wrap ? std::max(1, static_cast<int>(std::floor(widthUnits * scale))) : 0;
  return style;
}

void Text::Draw(RenderDevice& device, float alpha) {
  RectTransform* rt = GetRectTransform();
  if (!rt || text.empty()) return;
  const float scale = CanvasScale();
  const Rect r = rt->LocalRect();
  TexturePtr tex = TextCache::Default().Render(text, StyleFor(scale, r.w));
  if (!tex) return;
  const float w = tex->Width() / scale, h = tex->Height() / scale;
  const int col = Column(alignment), row = Row(alignment);
  const float x = col == 0 ? r.x : col == 1 ? r.x + (r.w - w) * 0.5f : r.x + r.w - w;
  // Local y grows upwards and y is the bottom edge of the text: in a rectangle from 0 to 100, text
  // 30 high sits at 70, 35 or 0.
  const float y = row == 0 ? r.y + r.h - h : row == 1 ? r.y + (r.h - h) * 0.5f : r.y;
  QuadCorner q[4];
  QuadFor(rt->LocalToScreen(), {x, y, w, h}, {0, 0, 1, 1}, q);
  // Upright and one texel per pixel, the glyphs go on whole pixels: half a pixel off, the
  // renderers round them to different sides and each edge comes out a pixel apart.
  const Vec2 across = q[1].position - q[0].position, down = q[3].position - q[0].position;
  if (across.y == 0.0f && down.x == 0.0f && std::abs(across.x - tex->Width()) < 0.01f &&
      std::abs(down.y - tex->Height()) < 0.01f) {
    // One shift for all four corners keeps the quad's size, so the one texel per pixel match
    // survives.
    const Vec2 shift{std::round(q[0].position.x) - q[0].position.x, std::round(q[0].position.y) - q[0].position.y};
    for (QuadCorner& corner : q) corner.position = corner.position + shift;
  }
  device.DrawQuad(tex.get(), q, EffectiveColor(alpha));
}

Vec2 Text::PreferredSize() {
  RectTransform* rt = GetRectTransform();
  const float scale = CanvasScale();
  // An empty label still takes the height of one line.
  if (text.empty()) return {0.0f, TextCache::Default().LineHeight(StyleFor(scale, 0)) / scale};
  TexturePtr tex = TextCache::Default().Render(text, StyleFor(scale, rt ? rt->LocalRect().w : 0.0f));
  if (!tex) return {};
  return {tex->Width() / scale, tex->Height() / scale};
}

Vec2 Text::EndOfTextLocal(const std::string& shown) {
  RectTransform* rt = GetRectTransform();
  if (!rt) return {};
  const float scale = CanvasScale();
  const Rect r = rt->LocalRect();
  TextStyle style = StyleFor(scale, r.w);
  style.wrapWidth = 0;
  int w = 0, h = 0;
  if (!TextCache::Default().Measure(shown, style, &w, &h)) return {r.x, r.y + r.h * 0.5f};
  // The text is measured as a single line, and its width is capped so the point stays inside the
  // rectangle when the line overflows.
  const float tw = std::min(w / scale, r.w), th = h / scale;
  const int col = Column(alignment), row = Row(alignment);
  // Centred text 80 wide in a rectangle 200 wide ends at (200 + 80) / 2 = 140 from the left.
  const float x = col == 0 ? r.x + tw : col == 1 ? r.x + (r.w + tw) * 0.5f : r.x + r.w;
  const float y = row == 0 ? r.y + r.h - th * 0.5f : row == 1 ? r.y + r.h * 0.5f : r.y + th * 0.5f;
  return {x, y};
}

}  // namespace engine
