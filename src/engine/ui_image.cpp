/*
 * Draws pictures as screen quads: UIImage shows a sprite plain, nine-sliced or at its own aspect
 * ratio, and RawImage shows a texture or a part of it. Both take their rectangle and transform
 * from the node's RectTransform and draw nothing without one. For a path set to fit, Draw first
 * calls Fit, which loads a wider rasterization when the screen width outgrows the current one;
 * fitted_ remembers which texture Fit loaded.
 */
#include "engine/ui_image.h"

#include <algorithm>
#include <cmath>

#include "engine/resources.h"

namespace engine {

void UIImage::SetSpritePath(const std::string& path) { sprite = Resources::Default().LoadTexture(path); }

namespace {
// Widths come in steps, so a small change of size reuses the rasterization it has.
int FitWidth(float pixels) {
  constexpr int kStep = 64, kMost = 4096;
  // Written as a negated test so that NaN also gives 0.
  if (!(pixels >= 1.0f)) return 0;
  return std::min(kMost, static_cast<int>(std::ceil(std::min(pixels, static_cast<float>(kMost)) / kStep)) * kStep);
}
}  // namespace

void UIImage::SetSpritePathToFit(const std::string& path) {
  fitPath_ = path;
  fitWidth_ = 0;
  sprite = nullptr;
  fitted_ = nullptr;
  Fit();
}

void UIImage::Fit() {
  if (sprite.get() != fitted_) {  // someone else's picture now
    fitPath_.clear();
    return;
  }
  const RectTransform* rt = GetRectTransform();
  const int want = FitWidth(rt ? rt->ScreenRect().w : 0.0f);
  if (sprite && (want <= fitWidth_ || fitWidth_ == 0)) return;  // wide enough, or at its own size
  // At 1000 pixels wide the request is 1024; growth to 1020 keeps that texture, 1030 loads 1088,
  // and shrinking loads nothing.
  sprite = Resources::Default().LoadTexture(fitPath_, want, 0);
  fitWidth_ = want;
  fitted_ = sprite.get();
}

void UIImage::Draw(RenderDevice& device, float alpha) {
  if (!fitPath_.empty()) Fit();
  RectTransform* rt = GetRectTransform();
  if (!rt) return;
  Rect r = rt->LocalRect();
  const Affine2 m = rt->LocalToScreen();
  const Color c = EffectiveColor(alpha);
  QuadCorner q[4];
  if (!sprite || sprite->Width() <= 0 || sprite->Height() <= 0) {
    QuadFor(m, r, {0, 0, 1, 1}, q);
    device.DrawQuad(nullptr, q, c);
    return;
  }
  const float sw = static_cast<float>(sprite->Width()), sh = static_cast<float>(sprite->Height());
  if (type == Type::Sliced && (borderLeft > 0 || borderRight > 0 || borderTop > 0 || borderBottom > 0)) {
    // Three columns and three rows; the borders shrink together when the rectangle is too small.
    float l = borderLeft * borderScale, rr = borderRight * borderScale;
    float b = borderBottom * borderScale, t = borderTop * borderScale;
    // With a rectangle 100 wide and two borders of 80, k is 0.625: each becomes 50 and the empty
    // middle column is skipped below.
    if (l + rr > r.w && l + rr > 0) {
      const float k = r.w / (l + rr);
      l *= k;
      rr *= k;
    }
    if (b + t > r.h && b + t > 0) {
      const float k = r.h / (b + t);
      b *= k;
      t *= k;
    }
    const float xs[4] = {r.x, r.x + l, r.x + r.w - rr, r.x + r.w};
    const float ys[4] = {r.y, r.y + b, r.y + r.h - t, r.y + r.h};  // bottom to top
    // borderScale is left out here, since it sizes the border on the canvas and not the part of
    // the sprite shown: 16 of 64 pixels is 0.25 at any scale.
    const float us[4] = {0.0f, borderLeft / sw, 1.0f - borderRight / sw, 1.0f};
    const float vs[4] = {1.0f, 1.0f - borderBottom / sh, borderTop / sh, 0.0f};  // rows run down
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const Rect cell{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
        if (cell.w <= 0 || cell.h <= 0) continue;
        const Rect uv{us[col], vs[row + 1], us[col + 1] - us[col], vs[row] - vs[row + 1]};
        QuadFor(m, cell, uv, q);
        device.DrawQuad(sprite.get(), q, c);
      }
    return;
  }
  if (preserveAspect && r.w > 0 && r.h > 0) {
    const float aspect = sw / sh;
    // A 200x100 sprite in a 300x100 rectangle: 3 is over 2, so the width becomes 200 with 50 free
    // on each side.
    if (r.w / r.h > aspect) {
      const float w = r.h * aspect;
      r = {r.x + (r.w - w) * 0.5f, r.y, w, r.h};
    } else {
      const float h = r.w / aspect;
      r = {r.x, r.y + (r.h - h) * 0.5f, r.w, h};
    }
  }
  QuadFor(m, r, {0, 0, 1, 1}, q);
  device.DrawQuad(sprite.get(), q, c);
}

void RawImage::Draw(RenderDevice& device, float alpha) {
  RectTransform* rt = GetRectTransform();
  if (!rt) return;
  QuadCorner q[4];
  QuadFor(rt->LocalToScreen(), rt->LocalRect(), texture ? uvRect : Rect{0, 0, 1, 1}, q);
  device.DrawQuad(texture.get(), q, EffectiveColor(alpha));
}

}  // namespace engine
