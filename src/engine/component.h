// Component: behaviour attached to a Node, with the engine's fixed lifecycle and timed calls.
#pragma once

#include <functional>

#include "engine/handle.h"

namespace engine {

class Engine;
class Node;

// Lifecycle, in the order the engine calls it:
//   Awake      right after AddComponent, even on an inactive node;
//   OnEnable   when the component becomes active-and-enabled (also right after Awake if it is);
//   Start      once, at the start of the first frame in which it is active and enabled;
//   Update     every frame while active and enabled (tree order), after every pending Start;
//   LateUpdate every frame after timed calls have fired (animators apply their poses there);
//   OnDisable  when it stops being active-and-enabled (also just before OnDestroy);
//   OnDestroy  when it or its node is destroyed, at once; nothing is called on it afterwards.
// "Active" belongs to the node and its subtree, "enabled" to one component; both must hold.
class Component : public Object {
 public:
  Component() = default;
  virtual ~Component() = default;

  Node* GetNode() const { return node_; }
  Engine& GetEngine() const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, alive and its node active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool HasStarted() const { return started_; }

  // Calls fn after `seconds` of the app's running clock. Fires even while the component is
  // disabled, never once it (or its node) has been destroyed.
  void Invoke(std::function<void()> fn, double seconds);
  // First call after `delay`, then every `interval` seconds (at most once per frame).
  void InvokeRepeating(std::function<void()> fn, double delay, double interval);
  // Cancels every pending timed call of this component.
  void CancelInvoke();
  bool IsInvoking() const;

  // Destroys this component at once (OnDisable/OnDestroy now; memory freed at a safe point).
  void Destroy();

  template <class T>
  T* GetComponent() const;

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Node;
  friend class Engine;

  // Compares the wanted active-and-enabled state with the last one reported and raises
  // OnEnable/OnDisable on a change.
  void RefreshEnabledState();
  void Kill();  // marks dead and raises OnDisable/OnDestroy; no memory is released here

  Node* node_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool enabledReported_ = false;
};

}  // namespace engine
