/*
 * Turns mouse, touch and wheel input into picking, moving, resizing and rotating objects on the
 * stage. A press picks an object and starts a drag; until release, one finger moves it and two
 * fingers pinch and twist it. The wheel acts on the selected object outside a drag. The selection
 * lives in the scene objects manager, so it can vanish between frames and is fetched again before
 * use. `onEdited` runs once when a drag ends and after each wheel step.
 */
#include "editor/inputs_manager.h"

#include <algorithm>
#include <cmath>

#include "app/ui_manager.h"
#include "editor/avatar.h"
#include "editor/scenario.h"
#include "editor/scene_object.h"
#include "editor/scene_objects_manager.h"
#include "engine/box_collider_2d.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "records/so_data.h"

namespace {

bool OnScreen(const engine::Touch& t) {
  return t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled;
}

// Screen y grows downwards; the stage's angles turn counter-clockwise with y up.
engine::Vec2 FlipY(engine::Vec2 v) { return {v.x, -v.y}; }

}  // namespace

// Prefers the stage's own camera, so picking matches what the stage shows, and takes the main
// camera when there is none.
engine::Camera* InputsManager::StageCamera() const {
  const Scenario* stage = Scenario::Instance();
  if (stage && stage->cam) return stage->cam;
  return engine::Camera::Main(GetEngine());
}

int InputsManager::TouchesDown() const {
  const auto& touches = GetEngine().GetInput().Touches();
  return static_cast<int>(std::count_if(touches.begin(), touches.end(), OnScreen));
}

void InputsManager::Update() {
  engine::Input& in = GetEngine().GetInput();
  SceneObject* selected = sceneObjectsManager ? sceneObjectsManager->selected.Get() : nullptr;
  if (isDragging) {
    if (!selected) {  // the object went away under the finger
      ResetAll();
      return;
    }
    // Fingers that left the screen this frame are still listed; they no longer pinch.
    if (TouchesDown() == 2) {
      Pinch();
      Twist();
      return;
    }
    // The pointer's button is the mouse's, or the first real finger's: it goes up only when
    // that first touch ends, whatever the second finger does.
    if (in.GetMouseButtonUp(engine::mouse::kLeft)) {
      selected->StopDrag();
      ResetAll();
      if (onEdited) onEdited();
      return;
    }
    // Once a pinch or twist has begun, its flag stays set for the rest of the drag, so the finger
    // left on the screen does not drag the object along.
    if (!isResize && !isRotating) selected->Move();
    return;
  }
  if (in.GetMouseButtonDown(engine::mouse::kLeft)) {
    Pick();
    return;
  }
  Wheel();
}

// Returns the objects under a screen point, front first. The point is taken into each object's
// local space, so rotated and scaled boxes are tested exactly; inactive objects and disabled
// colliders are left out.
std::vector<SceneObject*> InputsManager::ObjectsUnder(engine::Vec2 screen) const {
  std::vector<SceneObject*> out;
  engine::Camera* cam = StageCamera();
  if (!sceneObjectsManager || !cam) return out;
  const engine::Vec2 world = cam->ScreenToWorld(screen);
  // Screen pixels per world unit, measured through the camera (its size and the window's).
  const float pixelsPerUnit = engine::Vec2::Distance(cam->WorldToScreen({0, 0}), cam->WorldToScreen({1, 0}));
  struct Hit {
    SceneObject* object;
    float z;
    size_t order;
  };
  std::vector<Hit> hits;
  const std::vector<SceneObject*> objects = sceneObjectsManager->Objects();
  for (size_t i = 0; i < objects.size(); ++i) {
    SceneObject* o = objects[i];
    engine::Node* node = o->GetNode();
    if (!node->ActiveInHierarchy()) continue;
    auto* box = node->GetComponent<engine::BoxCollider2D>();
    if (!box || !box->IsActiveAndEnabled()) continue;
    engine::Affine2 inv;
    // An object scaled to zero has no inverse and cannot be hit.
    if (!node->WorldMatrix().TryInverse(inv)) continue;
    const engine::Vec2 local = inv.Apply(world) - box->offset;
    // The box grows (about its centre) to the smallest target a finger can pick.
    const engine::Vec2 scale = node->LossyScale();
    // Converts the minimum target from pixels to local units: 40 pixels at 50 pixels per unit and
    // scale 0.5 give 40 / 25 = 1.6. The tiny floor avoids dividing by a zero scale, and `fabs`
    // handles mirrored objects.
    const float minX = pixelsPerUnit > 0 ? minHitPixels / (pixelsPerUnit * std::max(std::fabs(scale.x), 1e-6f)) : 0;
    const float minY = pixelsPerUnit > 0 ? minHitPixels / (pixelsPerUnit * std::max(std::fabs(scale.y), 1e-6f)) : 0;
    const float halfX = std::max(std::fabs(box->size.x), minX) * 0.5f;
    const float halfY = std::max(std::fabs(box->size.y), minY) * 0.5f;
    if (std::fabs(local.x) <= halfX && std::fabs(local.y) <= halfY) hits.push_back({o, node->Position().z, i});
  }
  // A smaller z is nearer the front; at equal z the object later in the list wins.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.z != b.z ? a.z < b.z : a.order > b.order; });
  for (const Hit& h : hits) out.push_back(h.object);
  return out;
}

// The frontmost object with icon data wins even when others cover it; without one, the frontmost
// hit is taken.
SceneObject* InputsManager::PickAt(engine::Vec2 screen) const {
  const std::vector<SceneObject*> hits = ObjectsUnder(screen);
  if (hits.empty()) return nullptr;
  for (SceneObject* o : hits)
    if (std::dynamic_pointer_cast<SOIconData>(o->data)) return o;
  return hits.front();
}

void InputsManager::Pick() {
  engine::Input& in = GetEngine().GetInput();
  if (in.IsPointerOverUI()) return;
  if (in.TouchCount() > 0 && in.IsPointOverUI(in.GetTouch(0).position)) return;
  SceneObject* chosen = PickAt(in.MousePosition());
  if (!chosen || !sceneObjectsManager) return;
  sceneObjectsManager->selected = chosen;
  isDragging = true;
  chosen->BeginDrag();
  Avatar* avatar = chosen->GetComponent<Avatar>();
  // Becomes null when a prop is picked, whereas `selectedAvatar` below is left alone then and
  // keeps the last avatar picked.
  sceneObjectsManager->avatar = avatar;
  if (!avatar) {
    if (closeAllPanels) closeAllPanels();
    return;
  }
  sceneObjectsManager->selectedAvatar = chosen;
  // The action, expression and customizer panels act on the picked avatar's id.
  if (UIManager* ui = UIManager::Instance(); ui && ui->avatar) ui->avatar->SetData(chosen->data);
}

void InputsManager::Pinch() {
  isResize = true;
  engine::Input& in = GetEngine().GetInput();
  const engine::Touch& t0 = in.GetTouch(0);
  const engine::Touch& t1 = in.GetTouch(1);
  // Subtracting each finger's movement gives last frame's distance, so fingers going from 100 to
  // 110 pixels apart pass 10 to Resize.
  const float before = engine::Vec2::Distance(t0.position - t0.deltaPosition, t1.position - t1.deltaPosition);
  const float now = engine::Vec2::Distance(t0.position, t1.position);
  if (SceneObject* o = sceneObjectsManager->selected.Get()) o->Resize(now - before);
}

// Until the fingers are far enough apart, this only records the starting direction; afterwards the
// angle is measured from that direction, not from the last frame.
void InputsManager::Twist() {
  engine::Input& in = GetEngine().GetInput();
  const engine::Vec2 current = in.GetTouch(1).position - in.GetTouch(0).position;
  if (!isRotating) {
    startVector = current;
    if (startVector.SqrLength() > rotGestureWidth * rotGestureWidth) isRotating = true;
    return;
  }
  const engine::Vec2 a = FlipY(startVector), b = FlipY(current);
  const float lengths = a.Length() * b.Length();
  if (!(lengths > 0.0f)) return;
  // Rounding can push the ratio just past 1, where `acos` would return NaN.
  const float cosine = std::clamp(engine::Vec2::Dot(a, b) / lengths, -1.0f, 1.0f);
  const float angle = std::acos(cosine) * engine::kRadToDeg;
  // `acos` gives only the size of the turn; the cross product gives its side. From (1, 0) to (0,
  // -1) on screen, flipped to (0, 1), the angle is 90 and the cross product positive, so Rotate
  // gets +90.
  const float turn = engine::Vec2::Cross(a, b);
  if (!(angle > rotAngleMinimum)) return;
  SceneObject* o = sceneObjectsManager->selected.Get();
  if (!o) return;
  if (turn > 0.0f)
    o->Rotate(angle);
  else if (turn < 0.0f)
    o->Rotate(-angle);
}

void InputsManager::Wheel() {
  engine::Input& in = GetEngine().GetInput();
  const float notches = in.MouseWheel().y;
  if (notches == 0.0f || !sceneObjectsManager || in.IsPointerOverUI()) return;
  SceneObject* o = sceneObjectsManager->selected.Get();
  if (!o || !o->data) return;
  if (in.Modifiers() & engine::kModShift) {
    // Rotate takes the resulting angle here, so the step is added to the stored rotation.
    o->Rotate(o->data->rot + notches * wheelDegreesStep);
  } else {
    // Resize moves the size 0.001 of the way to size x factor: this factor gives one step.
    const float wanted = std::pow(wheelScaleStep, notches);
    // With a step of 1.1, one notch passes 1 + 0.1 / 0.001 = 101, and a thousandth of the way to
    // 101 times the size is 1.1 times it. A notch back gives the inverse factor.
    o->Resize(1.0f + (wanted - 1.0f) / 0.001f);
  }
  if (onEdited) onEdited();
}
