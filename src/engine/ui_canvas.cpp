/*
 * Lays out, draws and hit-tests interface trees. Each rectangle is resolved on demand by walking
 * up to the nearest canvas, or to the screen when there is none, and combining anchors, offsets
 * and transforms on the way back down; no layout result is stored. DrawCanvases and Raycast both
 * start from the root canvases in sorting order and go through each tree parent first, so what is
 * drawn last is also what is hit first. Interface space has y pointing up and the screen has y
 * pointing down; the canvas or screen matrix does the flip.
 */
#include "engine/ui_canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_event_system.h"

namespace engine {
namespace {

struct Frame {
  Affine2 toScreen;
  Rect rect;  // in the space toScreen maps from
};

// The matrix flips y: with a height of 600, the point (0, 0) lands at (0, 600), the bottom-left of
// the screen.
Frame ScreenFrame(const Engine& engine) {
  auto& e = const_cast<Engine&>(engine);
  const float h = static_cast<float>(e.ScreenHeight());
  return {{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, h}, {0.0f, 0.0f, static_cast<float>(e.ScreenWidth()), h}};
}

// Declared ahead because SelfFrame and ContainerFrame call each other on the way up.
Frame SelfFrame(const RectTransform& rt);

// The rectangle a node's children lay themselves out in. One walk up the tree: every level is
// computed once, so deep interfaces stay cheap.
Frame ContainerFrame(const Node* node) {
  if (!node) return {};
  // Checked before RectTransform: a canvas ends the walk, and a RectTransform on the same node has
  // no effect on its children's layout.
  if (auto* canvas = node->GetComponent<Canvas>()) {
    const Vec2 size = canvas->Size();
    return {canvas->CanvasToScreen(), {0.0f, 0.0f, size.x, size.y}};
  }
  if (auto* rt = node->GetComponent<RectTransform>()) return SelfFrame(*rt);
  // A node with neither component passes its parent's frame on; its own position, rotation and
  // scale are left out.
  if (node->Parent()) return ContainerFrame(node->Parent());
  return ScreenFrame(node->GetEngine());
}

Frame ParentFrame(const Node* node) {
  if (node->Parent()) return ContainerFrame(node->Parent());
  return ScreenFrame(node->GetEngine());
}

Frame SelfFrame(const RectTransform& rt) {
  const Node* node = rt.GetNode();
  if (!node) return {};
  const Frame parent = ParentFrame(node);
  const Rect& pr = parent.rect;
  const Vec2 amin{pr.x + rt.anchorMin.x * pr.w, pr.y + rt.anchorMin.y * pr.h};
  const Vec2 amax{pr.x + rt.anchorMax.x * pr.w, pr.y + rt.anchorMax.y * pr.h};
  // In an 800 by 600 parent with anchors and pivot at 0.5, ref is (400, 300). A sizeDelta of (200,
  // 100) and an anchoredPosition of (0, 10) then give the rect (-100, -50, 200, 100) around an
  // origin at (400, 310).
  const Vec2 ref{amin.x + (amax.x - amin.x) * rt.pivot.x, amin.y + (amax.y - amin.y) * rt.pivot.y};
  const float w = (amax.x - amin.x) + rt.sizeDelta.x;
  const float h = (amax.y - amin.y) + rt.sizeDelta.y;
  const Affine2 local = Affine2::TRS(ref + rt.anchoredPosition, node->LocalRotation(), node->LocalScale());
  // The rect is placed relative to the pivot, so the pivot is the origin that rotation and scale
  // work around.
  return {parent.toScreen * local, {-rt.pivot.x * w, -rt.pivot.y * h, w, h}};
}

// Multiplies the alpha of each enabled group from the node up to the top. *blocks is only ever
// cleared here, so the caller must set it to true first.
float CanvasGroupAlpha(const Node* node, bool* blocks) {
  float a = 1.0f;
  for (const Node* n = node; n; n = n->Parent())
    if (auto* g = n->GetComponent<CanvasGroup>(); g && g->IsEnabled()) {
      a *= g->alpha;
      if (blocks && !g->blocksRaycasts) *blocks = false;
    }
  return a;
}

// Canvases that are roots of their own tree (a canvas inside another draws with its parent).
std::vector<Canvas*> RootCanvases(Engine& engine) {
  std::vector<Canvas*> all = engine.FindComponents<Canvas>();
  std::vector<Canvas*> roots;
  for (Canvas* c : all) {
    if (!c->IsActiveAndEnabled()) continue;
    const Node* p = c->GetNode()->Parent();
    bool nested = false;
    for (; p && !nested; p = p->Parent())
      if (p->GetComponent<Canvas>()) nested = true;
    if (!nested) roots.push_back(c);
  }
  // A stable sort keeps canvases of equal sortingOrder in the order they were found; later ones
  // draw on top.
  std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return roots;
}

// Rectangles that merely share an edge do not overlap.
bool Overlaps(const Rect& a, const Rect& b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Disjoint spans give size zero, not a negative one: 0..100 and 150..200 yield x0 = 150, x1 =
  // 100 and a width of 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A subtree kept out of its layer, drawn after it with what was in force where it stood.
struct LiveDraw {
  Node* node;
  float alpha;
  Rect clip;
};

// `clip` is the visible area (screen or masks): graphics wholly outside it are skipped, which
// keeps long scrolled lists cheap. Inside a layer, `live` collects the DrawnLive subtrees.
void DrawNode(Node* node, RenderDevice& device, float alpha, Rect clip, std::vector<LiveDraw>* live = nullptr) {
  if (!node->ActiveSelf()) return;
  if (live)
    if (auto* d = node->GetComponent<DrawnLive>(); d && d->IsEnabled()) {
      // The alpha saved here leaves out this node's own CanvasGroup, which is applied when
      // DrawNode runs on it again after the layer.
      live->push_back({node, alpha, clip});
      return;
    }
  if (auto* g = node->GetComponent<CanvasGroup>(); g && g->IsEnabled()) alpha *= g->alpha;
  if (alpha <= 0.0f) return;
  CachedLayer* layer = nullptr;
  // Layers do not nest: inside one, a further CachedLayer is drawn as ordinary content of the
  // outer layer.
  if (!live)
    if (auto* l = node->GetComponent<CachedLayer>(); l && l->IsEnabled()) layer = l;
  std::vector<LiveDraw> ownLive;
  const size_t layerStart = layer ? device.BeginLayer() : RenderDevice::kNoLayer;
  if (layer) live = &ownLive;
  bool clipped = false;
  if (auto* mask = node->GetComponent<RectMask>(); mask && mask->IsEnabled())
    if (auto* rt = node->GetComponent<RectTransform>()) {
      // ScreenRect is the axis-aligned box, so a rotated mask clips to its bounding box. The
      // device clip cuts pixels, while the local clip is used for skipping and is passed on to the
      // children.
      const Rect r = rt->ScreenRect();
      device.PushClip(r);
      clip = Intersect(clip, r);
      clipped = true;
    }
  for (Graphic* g : node->GetComponents<Graphic>()) {
    if (!g->IsEnabled()) continue;
    RectTransform* rt = g->GetRectTransform();
    // A graphic without a RectTransform has no box to test and is not skipped.
    if (rt && !Overlaps(rt->ScreenRect(), clip)) continue;
    g->Draw(device, alpha);
  }
  for (Node* child : node->Children()) DrawNode(child, device, alpha, clip, live);
  // Popped before EndLayer, so pushes and pops pair up inside the layer.
  if (clipped) device.PopClip();
  if (!layer) return;
  device.EndLayer(layerStart, layer->layer);
  for (const LiveDraw& d : ownLive) {
    // The masks above this subtree are popped by now, so their combined clip is put back. Passing
    // no live list makes DrawNode draw the subtree instead of deferring it again.
    device.PushClip(d.clip);
    DrawNode(d.node, device, d.alpha, d.clip, nullptr);
    device.PopClip();
  }
}

// Walks in drawing order and overwrites hit, so the topmost graphic remains. Once a mask leaves
// the point outside, inClip stays false for everything below it. A group that does not block
// raycasts removes its whole subtree.
void RaycastNode(Node* node, Vec2 p, bool inClip, Graphic*& hit) {
  if (!node->ActiveSelf()) return;
  if (auto* g = node->GetComponent<CanvasGroup>(); g && g->IsEnabled() && !g->blocksRaycasts) return;
  if (auto* mask = node->GetComponent<RectMask>(); mask && mask->IsEnabled())
    if (auto* rt = node->GetComponent<RectTransform>())
      if (!rt->ScreenRect().Contains(p)) inClip = false;
  if (inClip)
    for (Graphic* g : node->GetComponents<Graphic>())
      if (g->IsEnabled() && g->raycastTarget)
        if (RectTransform* rt = g->GetRectTransform(); rt && rt->ContainsScreenPoint(p)) hit = g;
  for (Node* child : node->Children()) RaycastNode(child, p, inClip, hit);
}

}  // namespace

// ---------------------------------------------------------------- RectTransform

void RectTransform::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
  // With the parent's size S, the span is (anchorMax - anchorMin) * S; the offsets add
  // offsetMax - offsetMin to it, and the pivot moves by the pivot-weighted mix of both.
  sizeDelta = offsetMax - offsetMin;
  // Offsets (10, 20) and (-10, -20) with a centred pivot give a sizeDelta of (-20, -40) and an
  // anchoredPosition of (0, 0): inset on all sides. OffsetMin and OffsetMax reverse this.
  anchoredPosition = {offsetMin.x + sizeDelta.x * pivot.x, offsetMin.y + sizeDelta.y * pivot.y};
}

Vec2 RectTransform::OffsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 RectTransform::OffsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1.0f - pivot.x), anchoredPosition.y + sizeDelta.y * (1.0f - pivot.y)};
}

Rect RectTransform::LocalRect() const { return SelfFrame(*this).rect; }

Affine2 RectTransform::LocalToScreen() const { return SelfFrame(*this).toScreen; }

Rect RectTransform::ScreenRect() const {
  const Frame f = SelfFrame(*this);
  const Rect& l = f.rect;
  const Affine2& m = f.toScreen;
  const Vec2 p[4] = {m.Apply({l.x, l.y}), m.Apply({l.x + l.w, l.y}), m.Apply({l.x + l.w, l.y + l.h}), m.Apply({l.x, l.y + l.h})};
  float x0 = p[0].x, x1 = x0, y0 = p[0].y, y1 = y0;
  // Rotation can make any corner the extreme, so all four are compared.
  for (const Vec2& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  const Frame f = SelfFrame(*this);
  Affine2 inv;
  // A scale of zero cannot be inverted, and such a control is never hit. Testing in local space
  // makes a rotated control match its real shape, not its box.
  if (!f.toScreen.TryInverse(inv)) return false;
  return f.rect.Contains(inv.Apply(screen));
}

Canvas* RectTransform::GetCanvas() const { return GetNode() ? GetNode()->GetComponentInParent<Canvas>() : nullptr; }

// ---------------------------------------------------------------- Canvas

float Canvas::Scale() const {
  if (!scaleWithScreen || !GetNode()) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  Engine& e = GetEngine();
  // At least 1, because the logarithm of a zero-sized screen would not be finite.
  const float sw = static_cast<float>(std::max(1, e.ScreenWidth()));
  const float sh = static_cast<float>(std::max(1, e.ScreenHeight()));
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  const float lw = std::log2(sw / referenceResolution.x);
  const float lh = std::log2(sh / referenceResolution.y);
  const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blending logarithms lets opposite ratios cancel. For a reference of 800 by 600, a 1600 by 300
  // screen gives lw = 1 and lh = -1; halfway that is 0, so the scale is 1, where averaging 2 and
  // 0.5 would give 1.25.
  return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::Size() const {
  if (!GetNode()) return {};
  Engine& e = GetEngine();
  const float s = Scale();
  // A 1600 by 900 screen at scale 2 is a canvas of 800 by 450 units.
  return {static_cast<float>(e.ScreenWidth()) / s, static_cast<float>(e.ScreenHeight()) / s};
}

Affine2 Canvas::CanvasToScreen() const {
  const float s = Scale();
  const float h = GetNode() ? static_cast<float>(GetEngine().ScreenHeight()) : 0.0f;
  return {s, 0.0f, 0.0f, -s, 0.0f, h};
}

void Canvas::Awake() { UIEventSystem::For(GetEngine()); }

// ---------------------------------------------------------------- Graphic

RectTransform* Graphic::GetRectTransform() const { return GetNode() ? GetNode()->GetComponent<RectTransform>() : nullptr; }

// Corners run top-left, top-right, bottom-right, bottom-left. The rect's top edge takes uv.y,
// since v grows downwards while local y grows upwards.
void Graphic::QuadFor(const Affine2& m, Rect l, Rect uv, QuadCorner out[4]) {
  out[0] = {m.Apply({l.x, l.y + l.h}), {uv.x, uv.y}};
  out[1] = {m.Apply({l.x + l.w, l.y + l.h}), {uv.x + uv.w, uv.y}};
  out[2] = {m.Apply({l.x + l.w, l.y}), {uv.x + uv.w, uv.y + uv.h}};
  out[3] = {m.Apply({l.x, l.y}), {uv.x, uv.y + uv.h}};
}

// ---------------------------------------------------------------- drawing and hits

void DrawCanvases(Engine& engine, RenderDevice& device) {
  for (Canvas* canvas : RootCanvases(engine)) {
    Node* root = canvas->GetNode();
    if (!root->ActiveInHierarchy()) continue;
    bool blocks = true;
    // Starts from the parent, because DrawNode applies the root's own group; starting at the root
    // would count it twice.
    const float alpha = root->Parent() ? CanvasGroupAlpha(root->Parent(), &blocks) : 1.0f;
    DrawNode(root, device, alpha, {0.0f, 0.0f, static_cast<float>(device.OutputWidth()), static_cast<float>(device.OutputHeight())});
  }
}

Graphic* UIEventSystem::Raycast(Engine& engine, Vec2 screen) {
  Graphic* hit = nullptr;
  for (Canvas* canvas : RootCanvases(engine)) {
    Node* root = canvas->GetNode();
    bool blocks = true;
    // Only the blocking flag matters here; the returned alpha is dropped, so a transparent group
    // can still be hit.
    if (root->Parent()) CanvasGroupAlpha(root->Parent(), &blocks);
    if (blocks) RaycastNode(root, screen, true, hit);
  }
  return hit;
}

}  // namespace engine
