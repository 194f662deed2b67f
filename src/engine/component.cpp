/*
 * Tracks the enabled state of a component, passes its timed calls to the engine and ends its life.
 * OnEnable and OnDisable come from comparing the wanted state with the last reported one, so a
 * change with no net effect raises nothing.
 */
#include "engine/component.h"

#include <utility>

#include "engine/engine.h"
#include "engine/node.h"

namespace engine {

Engine& Component::GetEngine() const { return node_->GetEngine(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  RefreshEnabledState();
}

bool Component::IsActiveAndEnabled() const {
  return IsAlive() && enabled_ && node_ && node_->ActiveInHierarchy();
}

void Component::RefreshEnabledState() {
  if (!IsAlive()) return;
  const bool want = IsActiveAndEnabled();
  if (want == enabledReported_) return;
  // Recorded before the callback, so a refresh triggered from inside it does not report the same
  // change twice.
  enabledReported_ = want;
  if (want)
    OnEnable();
  else
    OnDisable();
}

void Component::Invoke(std::function<void()> fn, double seconds) {
  if (!IsAlive() || !fn) return;
  GetEngine().ScheduleTimer(this, std::move(fn), seconds, -1.0);
}

void Component::InvokeRepeating(std::function<void()> fn, double delay, double interval) {
  if (!IsAlive() || !fn) return;
  // A negative interval would mark a one-shot timer, so it becomes 0, which fires every frame.
  GetEngine().ScheduleTimer(this, std::move(fn), delay, interval < 0.0 ? 0.0 : interval);
}

void Component::CancelInvoke() {
  if (node_) GetEngine().CancelTimers(this);
}

bool Component::IsInvoking() const { return node_ && node_->GetEngine().HasTimers(this); }

void Component::Kill() {
  if (!IsAlive()) return;
  const bool wasEnabled = enabledReported_;
  // Dead before the callbacks run: a Destroy or Invoke made from OnDisable or OnDestroy returns at
  // once.
  MarkDead();
  GetEngine().CancelTimers(this);
  if (wasEnabled) {
    enabledReported_ = false;
    OnDisable();
  }
  OnDestroy();
}

void Component::Destroy() {
  if (!IsAlive() || !node_) return;
  Node* node = node_;
  // Off the node's list first, so anything OnDestroy looks up no longer finds it.
  auto owned = node->DetachComponent(this);
  Engine& engine = node->GetEngine();
  // Burying hands ownership to the engine's dead list, which keeps this object allocated while
  // Kill runs on it.
  if (owned) engine.Bury(std::move(owned));
  Kill();
}

}  // namespace engine
