#include "editor/scene_object.h"

#include <algorithm>
#include <cmath>

#include "app/events.h"
#include "editor/scenario.h"
#include "engine/box_collider_2d.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "records/so_data.h"

void SceneObject::Init(std::shared_ptr<SOData> record) {
  data = std::move(record);
  FitHitArea();
  originalScale = engine::Vec3(1.0f, 1.0f, 1.0f);
  OnInit();
}

void SceneObject::FitHitArea() {
  engine::Node* node = GetNode();
  auto* box = node->GetComponent<engine::BoxCollider2D>();
  const bool added = box == nullptr;
  if (added) {
    box = node->AddComponent<engine::BoxCollider2D>();
    box->size = engine::Vec2(0.0f, 0.0f);
  }
  bool any = false;
  engine::Rect all;
  for (engine::SpriteRenderer* r : node->GetComponentsInChildren<engine::SpriteRenderer>()) {
    const engine::Rect wb = r->WorldBounds();
    const engine::Vec2 s = r->GetNode()->LocalScale();
    const float sx = std::fabs(s.x), sy = std::fabs(s.y);
    if (sx <= 0.0f || sy <= 0.0f || wb.w <= 0.0f || wb.h <= 0.0f) continue;  // nothing drawn
    // The box only grows, measured in the renderer's own scale.
    const float bx = wb.w, by = wb.h;
    float width = box->size.x;
    const bool widthGrew = box->size.x < bx;
    if (widthGrew) width = bx / sx;
    if (box->size.y < by)
      box->size = engine::Vec2(width, by / sy);
    else if (widthGrew)
      box->size = engine::Vec2(bx / sx, box->size.y);
    if (!any) {
      all = wb;
      any = true;
    } else {
      const float x0 = std::min(all.x, wb.x), y0 = std::min(all.y, wb.y);
      const float x1 = std::max(all.x + all.w, wb.x + wb.w), y1 = std::max(all.y + all.h, wb.y + wb.h);
      all = engine::Rect{x0, y0, x1 - x0, y1 - y0};
    }
  }
  // A box we made ourselves sits over the pictures: props stand on their bottom edge, so a box
  // centred on the node's origin would miss their upper half.
  if (added && any)
    box->offset = node->InverseTransformPoint(engine::Vec2(all.x + all.w * 0.5f, all.y + all.h * 0.5f));
}

engine::Vec2 SceneObject::StagePointer() const {
  engine::Engine& e = GetEngine();
  const engine::Vec2 screen = e.GetInput().MousePosition();
  const Scenario* stage = Scenario::Instance();
  engine::Camera* cam = stage ? stage->cam : nullptr;
  if (!cam) cam = engine::Camera::Main(e);
  const engine::Vec2 world = cam ? cam->ScreenToWorld(screen) : screen;
  // Records are in the container's own space; wherever the stage stands (its offset), the
  // object stays under the finger.
  const engine::Node* parent = GetNode()->Parent();
  return parent ? parent->InverseTransformPoint(world) : world;
}

void SceneObject::BeginDrag() {
  Events::HideSoButtons.Invoke();
  const engine::Vec2 p = StagePointer();
  const engine::Vec3 local = GetNode()->LocalPosition();
  startPosX = p.x - local.x;
  startPosY = p.y - local.y;
  isBeingHeld = true;
}

void SceneObject::Move() {
  if (!isBeingHeld || !data) return;
  const float lastX = data->pos.x;
  const engine::Vec2 p = StagePointer();
  const engine::Vec3 to(p.x - startPosX, p.y - startPosY, 0.0f);
  // A point that does not convert (a squashed camera) leaves the record where it was: a stored
  // NaN would not read back and the object would vanish from the film.
  if (!std::isfinite(to.x) || !std::isfinite(to.y)) return;
  data->pos = to;
  engine::Node* node = GetNode();
  node->SetLocalPosition(data->pos);
  // Avatars turn to face the way they are dragged; props never turn.
  if (dynamic_cast<SOAvatarData*>(data.get())) {
    const bool turn = data->goLeft ? data->pos.x > lastX : data->pos.x < lastX;
    if (turn) {
      engine::Vec2 s = node->LocalScale();
      node->SetLocalScale(engine::Vec2(-s.x, s.y));
      data->goLeft = !data->goLeft;
    }
  }
}

void SceneObject::StopDrag() {
  const engine::Vec2 screen = GetEngine().GetInput().MousePosition();
  Events::ShowSoButtons.Invoke(screen.x, screen.y, 0.0f, data);
  isBeingHeld = false;
  Events::ReorderSceneObjectsInZ.Invoke();
}

void SceneObject::Resize(float factor) {
  if (!data) return;
  data->goLeft = false;
  OnFacingCleared();
  float size = data->size + (data->size * factor - data->size) * 0.001f;
  if (!std::isfinite(size)) size = std::isfinite(data->size) ? data->size : 1.0f;
  size = std::clamp(size, MIN_SCALE, MAX_SCALE);
  data->size = size;
  // The x scale comes out positive, which undoes a turn made by dragging.
  GetNode()->SetLocalScale(engine::Vec2(size * originalScale.x, size * originalScale.y));
}

void SceneObject::Rotate(float z) {
  if (!std::isfinite(z)) return;  // keeps the last angle that can be stored
  GetNode()->SetLocalRotation(z);
  if (data) data->rot = z;
}
