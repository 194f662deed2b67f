/*
 * Draws the sprites and texts of a scene as its cameras see them, on screen or into textures. Each
 * view goes the same way: bind an output, clip to the camera's viewport, clear it if asked, gather
 * sprites and texts, sort them and draw them as quads in output pixels. The output size is read
 * after the target is bound, because the viewport and the view matrix depend on it. The texture
 * functions put the earlier target back when done, so they can be called amid other drawing.
 * Without a suitable back end they use a private software renderer.
 */
#include "engine/scene_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render_backend.h"
#include "engine/render_target.h"
#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "engine/text_mesh.h"
#include "engine/ui_canvas.h"

namespace engine {
namespace {

struct DrawItem {
  SpriteRenderer* sprite;  // one of the two is set
  TextMesh* text;
  int order;
  float z;
  size_t treeIndex;
};

// Tests the bounding box of the corners, in pixels. A rotated quad near a corner of the output may
// be kept though it shows nothing, but one that shows is never dropped.
bool OffScreen(const QuadCorner q[4], int outW, int outH) {
  float x0 = q[0].position.x, x1 = x0, y0 = q[0].position.y, y1 = y0;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, q[i].position.x);
    x1 = std::max(x1, q[i].position.x);
    y0 = std::min(y0, q[i].position.y);
    y1 = std::max(y1, q[i].position.y);
  }
  return x1 < 0 || y1 < 0 || x0 > outW || y0 > outH;
}

void DrawSprite(RenderDevice& device, const Affine2& view, SpriteRenderer& s, int outW, int outH) {
  const Rect l = s.LocalBounds();
  if (l.w == 0.0f || l.h == 0.0f) return;
  const Affine2 m = view * s.GetNode()->WorldMatrix();
  float u0 = 0.0f, u1 = 1.0f, v0 = 0.0f, v1 = 1.0f;
  if (s.flipX) std::swap(u0, u1);
  if (s.flipY) std::swap(v0, v1);
  // Local y points up and picture rows run down, so the top edge takes v0.
  const QuadCorner q[4] = {
      {m.Apply({l.x, l.y + l.h}), {u0, v0}},
      {m.Apply({l.x + l.w, l.y + l.h}), {u1, v0}},
      {m.Apply({l.x + l.w, l.y}), {u1, v1}},
      {m.Apply({l.x, l.y}), {u0, v1}},
  };
  if (OffScreen(q, outW, outH)) return;
  device.DrawQuad(s.Sprite().get(), q, s.color);
}

void DrawTextMesh(RenderDevice& device, const Affine2& view, TextMesh& t, int outW, int outH) {
  const Affine2 m = view * t.GetNode()->WorldMatrix();
  // Pixels per local unit along the node's y axis: the size the glyphs take on screen.
  const float ppu = m.ApplyVector({0.0f, 1.0f}).Length();
  // Written as a negation so that a NaN scale is refused too; ppu is a divisor below.
  if (!(ppu > 0.0f) || t.characterSize <= 0.0f) return;
  TextStyle style;
  // A characterSize of 0.5 at 100 pixels per unit asks for 50-pixel glyphs. Past the limits the
  // text keeps the limit's size on screen, as the quad below is measured from the texture.
  style.size = std::clamp(static_cast<int>(std::lround(t.characterSize * ppu)), 4, 256);
  style.bold = t.bold;
  // The anchor counts row by row from the top left: 5 gives column 2, row 1, the middle of the
  // right edge.
  const int col = static_cast<int>(t.anchor) % 3, row = static_cast<int>(t.anchor) / 3;
  style.align = col == 0 ? TextAlign::Left : col == 1 ? TextAlign::Center : TextAlign::Right;
  style.wrapWidth = t.wrapWidth > 0.0f ? std::max(1, static_cast<int>(t.wrapWidth * ppu)) : 0;
  TexturePtr tex = TextCache::Default().Render(t.text, style);
  if (!tex) return;
  // Back to local units: a texture 200 pixels wide at 100 pixels per unit is 2 units, which m
  // turns into 200 pixels again.
  const float w = tex->Width() / ppu, h = tex->Height() / ppu;
  const float x = col == 0 ? 0.0f : col == 1 ? -w * 0.5f : -w;
  const float y = row == 0 ? -h : row == 1 ? -h * 0.5f : 0.0f;
  const QuadCorner q[4] = {
      {m.Apply({x, y + h}), {0, 0}},
      {m.Apply({x + w, y + h}), {1, 0}},
      {m.Apply({x + w, y}), {1, 1}},
      {m.Apply({x, y}), {0, 1}},
  };
  if (OffScreen(q, outW, outH)) return;
  device.DrawQuad(tex.get(), q, t.color);
}

void DrawItems(RenderDevice& device, const Affine2& view, const std::vector<SpriteRenderer*>& sprites,
               const std::vector<TextMesh*>& texts, int outW, int outH) {
  std::vector<DrawItem> items;
  items.reserve(sprites.size() + texts.size());
  for (size_t i = 0; i < sprites.size(); ++i) {
    SpriteRenderer* s = sprites[i];
    if (!s->IsEnabled() || !s->Sprite() || s->color.a <= 0.0f) continue;
    items.push_back({s, nullptr, s->sortingOrder, s->GetNode()->Position().z, i});
  }
  // At equal order and depth texts draw after every sprite, so a balloon's text tops its picture.
  for (size_t i = 0; i < texts.size(); ++i) {
    TextMesh* t = texts[i];
    if (!t->IsEnabled() || t->text.empty() || t->color.a <= 0.0f) continue;
    items.push_back({nullptr, t, t->sortingOrder, t->GetNode()->Position().z, sprites.size() + i});
  }
  // Lower order first, then larger z, then tree order. With order 0, z 5 is drawn before z 1, and
  // both before order 1 at z 9. The tree index differs for each item, so the result is fixed
  // although std::sort is not stable.
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.z != b.z) return a.z > b.z;
    return a.treeIndex < b.treeIndex;
  });
  for (const DrawItem& item : items) {
    if (item.sprite)
      DrawSprite(device, view, *item.sprite, outW, outH);
    else
      DrawTextMesh(device, view, *item.text, outW, outH);
  }
}

void DrawSprites(Engine& engine, RenderDevice& device, const Affine2& view, int outW, int outH) {
  DrawItems(device, view, engine.FindComponents<SpriteRenderer>(), engine.FindComponents<TextMesh>(), outW, outH);
}

// The subtree's sprites and texts in tree order; the root counts as active.
void CollectSubtree(Node& node, bool isRoot, std::vector<SpriteRenderer*>& sprites, std::vector<TextMesh*>& texts) {
  if (!isRoot && !node.ActiveSelf()) return;
  for (SpriteRenderer* s : node.GetComponents<SpriteRenderer>()) sprites.push_back(s);
  for (TextMesh* t : node.GetComponents<TextMesh>()) texts.push_back(t);
  for (size_t i = 0; i < node.ChildCount(); ++i) CollectSubtree(*node.GetChild(i), false, sprites, texts);
}

struct FallbackDevice {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<RenderDevice> device;
};

RenderDevice& Fallback() {
  // Deliberately never torn down: textures cached in static stores outlive any order we pick.
  static FallbackDevice* fb = [] {
    auto* f = new FallbackDevice();
    // One pixel is enough: the functions here that fetch this device bind a texture before they
    // draw.
    f->surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (f->surface) f->renderer = SDL_CreateSoftwareRenderer(f->surface);
    if (!f->renderer) LogError(std::string("offscreen renderer unavailable: ") + SDL_GetError());
    f->device = std::make_unique<RenderDevice>(f->renderer);
    return f;
  }();
  return *fb->device;
}

}  // namespace

// dynamic_cast of a null pointer gives null, so an engine with no back end and one with a back end
// of another kind both end at the fallback.
RenderDevice& SceneRenderer::DeviceFor(Engine& engine) {
  if (auto* rb = dynamic_cast<RenderBackend*>(engine.GetBackend())) return rb->Device();
  return Fallback();
}

void SceneRenderer::RenderCamera(Engine& engine, RenderDevice& device, Camera& camera) {
  const int w = device.OutputWidth(), h = device.OutputHeight();
  if (w <= 0 || h <= 0) return;
  const Rect vp = camera.PixelViewport(w, h);
  device.PushClip(vp);
  if (camera.clearBackground) {
    // A viewport covering only part of the output is filled as a rectangle, so that the picture
    // beside it stays; the fill is opaque whatever alpha the background colour has.
    if (vp.x <= 0 && vp.y <= 0 && vp.w >= w && vp.h >= h)
      device.Clear(camera.backgroundColor);
    else
      device.FillRect(vp, {camera.backgroundColor.r, camera.backgroundColor.g, camera.backgroundColor.b, 1.0f});
  }
  DrawSprites(engine, device, camera.WorldToScreenMatrix(w, h), w, h);
  device.PopClip();
}

bool SceneRenderer::RenderCameraToTexture(Engine& engine, Camera& camera, Texture& target) {
  RenderDevice& device = DeviceFor(engine);
  Texture* previous = device.Target();
  if (!device.SetTarget(&target)) return false;
  RenderCamera(engine, device, camera);
  device.SetTarget(previous);
  return true;
}

bool SceneRenderer::RenderSubtreeToTexture(Engine& engine, Camera& camera, Node& root, Texture& target) {
  return RenderSubtreesToTexture(engine, {Shot{&camera, &root}}, target);
}

bool SceneRenderer::RenderSubtreesToTexture(Engine& engine, const std::vector<Shot>& shots, Texture& target) {
  RenderDevice& device = DeviceFor(engine);
  Texture* previous = device.Target();
  if (!device.SetTarget(&target)) return false;
  const int w = device.OutputWidth(), h = device.OutputHeight();
  std::vector<SpriteRenderer*> sprites;
  std::vector<TextMesh*> texts;
  for (const Shot& shot : shots) {
    // A shot without camera or root is skipped and the result is still true: false means only that
    // the target could not be bound.
    if (!shot.camera || !shot.root || w <= 0 || h <= 0) continue;
    sprites.clear();
    texts.clear();
    CollectSubtree(*shot.root, true, sprites, texts);
    // Only the camera's own viewport: the other cells of an atlas keep their pictures.
    const Rect vp = shot.camera->PixelViewport(w, h);
    device.PushClip(vp);
    if (shot.camera->clearBackground) device.ClearRect(vp, shot.camera->backgroundColor);
    DrawItems(device, shot.camera->WorldToScreenMatrix(w, h), sprites, texts, w, h);
    device.PopClip();
  }
  device.SetTarget(previous);
  return true;
}

std::optional<Image> SceneRenderer::RenderCameraToImage(Engine& engine, Camera& camera, int width, int height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  TexturePtr target = Texture::CreateTarget(width, height, "capture");
  if (!RenderCameraToTexture(engine, camera, *target)) return std::nullopt;
  return DeviceFor(engine).ReadTexture(*target);
}

void SceneRenderer::RenderFrame(Engine& engine, RenderDevice& device, Texture* screen) {
  device.SetTarget(screen);
  const std::vector<Camera*> cams = Camera::AllActive(engine);
  bool cleared = false;
  for (Camera* cam : cams) {
    if (auto* ct = cam->GetComponent<CameraTarget>()) {
      // A disabled CameraTarget leaves the camera drawing on screen; an enabled one takes it off
      // the screen even if its texture is null or cannot be bound.
      if (ct->IsEnabled()) {
        if (ct->target && device.SetTarget(ct->target.get())) {
          RenderCamera(engine, device, *cam);
          device.SetTarget(screen);
        }
        continue;
      }
    }
    // Concerns the first camera on screen alone: if it does not clear, black goes under it so that
    // nothing of the last frame shows through. Later cameras draw over what is there.
    if (!cleared && !cam->clearBackground) device.Clear({0, 0, 0, 1});
    cleared = true;
    RenderCamera(engine, device, *cam);
  }
  // With no camera on screen the canvases still get a black background.
  if (!cleared) device.Clear({0, 0, 0, 1});
  DrawCanvases(engine, device);
}

}  // namespace engine
