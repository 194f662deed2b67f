// Screen-anchored interface layout: Canvas, RectTransform, CanvasGroup, RectMask and Graphic.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render_device.h"

namespace engine {

class Canvas;
class Engine;

// Where a control sits inside its parent's rectangle, in canvas units with y up, as in the
// usual anchored layouts:
//   anchorMin/anchorMax: fractions of the parent rectangle ((0,0) bottom-left, (1,1) top-right);
//     equal anchors pin a point, different ones stretch with the parent.
//   sizeDelta: size beyond the anchored span (the plain size when the anchors are equal).
//   anchoredPosition: the pivot's offset from the anchor reference point.
//   pivot: the point of the control that is placed, and about which it scales and turns.
// The node's local rotation and scale apply about the pivot (scale-pop animations, spinners);
// its local position is ignored. Nodes without a RectTransform under a canvas pass their
// parent's rectangle through.
class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100.0f, 100.0f};
  Vec2 pivot{0.5f, 0.5f};

  // Stretch between the anchors with the given insets (offsetMin from the anchor-min corner,
  // offsetMax from the anchor-max corner; "fill the parent" is zeros for both).
  void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);
  Vec2 OffsetMin() const;
  Vec2 OffsetMax() const;
  // Fill the parent completely.
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    SetOffsets({0, 0}, {0, 0});
  }
  // A fixed size pinned at one anchor point.
  void Pin(Vec2 anchor, Vec2 size, Vec2 position = {}) {
    anchorMin = anchorMax = anchor;
    pivot = anchor;
    sizeDelta = size;
    anchoredPosition = position;
  }

  // The rectangle in the control's own space: origin at the pivot, canvas units, y up.
  Rect LocalRect() const;
  // Local space -> screen pixels (y down), through every parent and the canvas scale.
  Affine2 LocalToScreen() const;
  // Bounding box of the control on the screen, pixels.
  Rect ScreenRect() const;
  // True when the screen point is inside the control (turned and scaled with it).
  bool ContainsScreenPoint(Vec2 screen) const;

  Canvas* GetCanvas() const;
};

// The root of an interface tree: maps canvas units to screen pixels. With scaleWithScreen the
// layout is designed at referenceResolution and scaled to the window: matchWidthOrHeight 0 follows
// the width, 1 the height, between blends the two (logarithmically). Otherwise one unit is one
// pixel times scaleFactor. Canvases draw after every camera, in ascending sortingOrder.
class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280.0f, 720.0f};
  bool scaleWithScreen = true;
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1.0f;
  int sortingOrder = 0;

  float Scale() const;
  // Size of the canvas in canvas units.
  Vec2 Size() const;
  Affine2 CanvasToScreen() const;

 protected:
  void Awake() override;
};

// Multiplies the alpha of everything under it; can stop it taking pointer events.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Clips everything under its node to its rectangle (scroll view viewports).
class RectMask : public Component {};

// Keeps what its subtree draws as one picture (RenderDevice::Layer), drawn anew only when that
// changes: for panels of many shapes that stay still while the screen behind them moves.
// Whatever the subtree draws outside its own bounds is drawn too; a layer inside another draws
// into the outer one.
class CachedLayer : public Component {
 public:
  RenderDevice::Layer layer;
};

// A subtree whose pictures change all the time (live portraits): the layer it is in draws it
// over its picture every frame instead of into it, so those changes never redraw the layer.
// It must sit above everything else of its layer, since it is drawn after all of it.
class DrawnLive : public Component {};

// Base of everything drawn on a canvas. `color` tints; the control that owns the graphic
// (a button's pressed tint) adds stateTint on top.
class Graphic : public Component {
 public:
  Color color;
  bool raycastTarget = true;
  Color stateTint;

  // Draws itself; `alpha` is the product of the CanvasGroups above.
  virtual void Draw(RenderDevice& device, float alpha) = 0;
  RectTransform* GetRectTransform() const;
  Color EffectiveColor(float alpha) const {
    return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a * alpha};
  }

 protected:
  // The quad of a local rectangle on the screen, with texture coordinates.
  static void QuadFor(const Affine2& toScreen, Rect local, Rect uv, QuadCorner out[4]);
};

// Draws every active canvas (called by the scene renderer after the cameras).
void DrawCanvases(Engine& engine, RenderDevice& device);

}  // namespace engine
