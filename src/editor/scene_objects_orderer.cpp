/*
 * Sets the depth of each stage object from its height, once per timer round and whenever a reorder
 * is requested, for example at the end of a drag.
 */
#include "editor/scene_objects_orderer.h"

#include "app/events.h"
#include "editor/scene_object.h"
#include "editor/scene_objects_manager.h"
#include "engine/node.h"

void SceneObjectsOrderer::Start() {
  sceneObjectsManager = GetComponent<SceneObjectsManager>();
  Events::ReorderSceneObjectsInZ.Add(this, &SceneObjectsOrderer::Reorder);
  subscribed_ = true;
  Loop();
}

void SceneObjectsOrderer::OnDestroy() {
  if (!subscribed_) return;
  Events::ReorderSceneObjectsInZ.Remove(this, &SceneObjectsOrderer::Reorder);
  subscribed_ = false;
}

void SceneObjectsOrderer::Loop() {
  // Each round books the next one, which keeps the timer going.
  Invoke([this] { Loop(); }, 1.0);
  Reorder();
}

void SceneObjectsOrderer::Reorder() {
  if (!sceneObjectsManager) return;
  for (SceneObject* o : sceneObjectsManager->Objects()) {
    engine::Node* n = o->GetNode();
    engine::Vec3 p = n->LocalPosition();
    // Height 2 gives depth 1. Only the node moves; the record keeps its z.
    p.z = p.y * 0.5f;
    n->SetLocalPosition(p);
  }
}
