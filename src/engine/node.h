// Node: one element of the scene tree, with a local 2D transform, children and components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace engine {

class Engine;

// Nodes are created through Engine::CreateNode or Node::CreateChild and belong to the engine's
// world; a template is simply a function that builds and returns a fresh subtree.
//
// Transform: local position (x, y, z), rotation in degrees counter-clockwise about the view axis,
// scale (x, y). The world transform is derived from the parents on every query, never cached;
// z is a depth value: world z = parent world z + local z (smaller z is nearer the camera).
//
// Destroy() is immediate as far as anyone can tell: the subtree is marked dead (handles read
// empty), leaves its parent's child list, gets OnDisable/OnDestroy, and is freed by the engine at
// the next safe point of the frame, so destroying while walking children or raising an event is
// safe. Children() hands out a copy for the same reason.
class Node : public Object {
 public:
  ~Node();

  Engine& GetEngine() const { return *engine_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // --- activity ---
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  // Survives scene loads. Honoured on top-level nodes; a child lives and dies with its root.
  bool IsPersistent() const { return persistent_; }
  void SetPersistent(bool persistent) { persistent_ = persistent; }

  // --- local transform ---
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  void SetLocalPosition(Vec2 p) { localPosition_.x = p.x; localPosition_.y = p.y; }  // keeps z
  float LocalRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  Vec2 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec2 s) { localScale_ = s; }
  Affine2 LocalMatrix() const;

  // --- world transform (derived) ---
  Affine2 WorldMatrix() const;
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  void SetPosition(Vec2 world);  // keeps local z
  // Sum of the rotations up the chain (scale does not bend it), as engines usually report it.
  float Rotation() const;
  void SetRotation(float worldDegrees);
  // Product of the scales up the chain; exact only without rotated non-uniform parents.
  Vec2 LossyScale() const;
  Vec2 TransformPoint(Vec2 local) const;
  // A node squashed to zero scale maps every point to its local origin.
  Vec2 InverseTransformPoint(Vec2 world) const;

  // --- hierarchy ---
  Node* Parent() const;  // nullptr for a top-level node
  // Moves under `parent` (nullptr: top level) as its last child. With worldPositionStays the
  // world position, rotation and scale are kept; otherwise the local values are.
  void SetParent(Node* parent, bool worldPositionStays = true);
  bool IsChildOf(const Node* ancestor) const;  // true for the node itself too
  size_t ChildCount() const { return children_.size(); }
  Node* GetChild(size_t index) const;
  std::vector<Node*> Children() const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);  // clamped to the valid range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  Node* CreateChild(std::string name);
  // "arm" or "body/arm_l": direct children matched by name, first match at each step.
  Node* Find(std::string_view path) const;
  // Depth-first search of the whole subtree (not the node itself) for a name.
  Node* FindRecursive(std::string_view name) const;
  // "root/body/arm_l" style path from the top level, for log lines.
  std::string Path() const;

  // --- components ---
  // Creates T (T derives from Component), attaches it and calls Awake, then OnEnable if the node
  // is active. Start comes at the next frame.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  // First living component of type T (or implementing interface T) on this node.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // This node first, then the subtree depth-first; inactive nodes skipped unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This node, then its parents.
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->Parent())
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  std::vector<Component*> Components() const;

  // --- lifetime ---
  void Destroy();

 private:
  friend class Engine;
  friend class Component;

  Node(Engine* engine, std::string name);

  void Attach(std::unique_ptr<Component> component);
  std::unique_ptr<Node> DetachChild(Node* child);
  std::unique_ptr<Component> DetachComponent(Component* component);
  void RefreshSubtreeEnabledState();
  void CollectSubtree(std::vector<Node*>& out);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components_)
      if (c->IsAlive())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
  }

  Engine* engine_;
  std::string name_;
  Node* parent_ = nullptr;  // the engine's hidden world root for top-level nodes
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_;
  float localRotation_ = 0.0f;
  Vec2 localScale_{1.0f, 1.0f};
  bool activeSelf_ = true;
  bool persistent_ = false;
};

template <class T>
T* Component::GetComponent() const {
  return node_ ? node_->GetComponent<T>() : nullptr;
}

}  // namespace engine
