// Engine: owns the node world, scenes, clock, input and timed calls, and runs the frame loop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backend.h"
#include "engine/clock.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/scene_manager.h"

namespace engine {

// A template: builds a fresh subtree under `parent` (nullptr: top level) and returns its root.
using NodeBuilder = std::function<Node*(Engine&, Node* parent)>;

// Single-threaded. RunFrame does, in order:
//   1. clock tick; back end PollEvents; Input::BeginFrame
//   2. Start on every pending component that is active and enabled
//   3. Update on every started, active, enabled component, in tree order
//   4. timed calls that are due (in due order; calls scheduled while firing wait a frame)
//   5. LateUpdate in tree order (animators apply here)
//   6. the scene load requested during the frame, if any
//   7. back end Render
// Destroyed objects are freed between those steps, never while anything is being walked.
class Engine {
 public:
  // Without a clock the engine runs on the wall clock.
  explicit Engine(std::unique_ptr<Clock> clock = nullptr);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- loop ---
  void RunFrame();
  // For a ManualClock: advance by `seconds`, then run one frame. With another clock it only runs.
  void Step(double seconds);
  // Runs frames until RequestQuit, paced by a FramePacer (vsync or the cap; naps when idle).
  void Run();
  // The frame cap of a window whose presents do not wait for the display (0: none).
  int MaxFps() const { return maxFps_; }
  void SetMaxFps(int fps) { maxFps_ = std::max(0, fps); }
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }
  // Whether the last frame changed the screen (false: it looked the same and was not drawn).
  bool LastFrameDrawn() const { return lastFrameDrawn_; }
  // App time at which the earliest timed call (Invoke, InvokeRepeating) is due, if any.
  std::optional<double> NextTimerDue() const;

  // --- services ---
  Clock& GetClock() { return *clock_; }
  ManualClock* GetManualClock();  // nullptr unless the clock is manual
  double Time() const { return clock_->Time(); }
  float DeltaTime() const { return clock_->DeltaTime(); }
  uint64_t FrameCount() const { return clock_->FrameCount(); }
  Input& GetInput() { return input_; }
  SceneManager& Scenes() { return scenes_; }

  // --- back end and screen ---
  void SetBackend(std::unique_ptr<Backend> backend);
  Backend* GetBackend() const { return backend_.get(); }
  int ScreenWidth() const;
  int ScreenHeight() const;
  // Screen size used when there is no back end (tests); 1280x720 by default.
  void SetScreenSize(int width, int height);

  // --- focus ---
  void NotifyFocus(bool focused);
  bool HasFocus() const { return focused_; }
  int AddFocusHandler(std::function<void(bool focused)> handler);
  void RemoveFocusHandler(int id);

  // --- world ---
  Node* CreateNode(std::string name, Node* parent = nullptr);
  Node* Instantiate(const NodeBuilder& builder, Node* parent = nullptr) { return builder(*this, parent); }
  std::vector<Node*> RootNodes() const;
  // "a/b/c" from the top level; first match at each step.
  Node* Find(std::string_view path) const;
  // Any node of that name, depth-first over the whole world.
  Node* FindRecursive(std::string_view name) const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const {
    for (const auto& child : root_->children_)
      if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& child : root_->children_) child->CollectInChildren<T>(out, includeInactive);
    return out;
  }
  // Destroys every node, persistent ones too (process end).
  void DestroyAll();

 private:
  friend class Node;
  friend class Component;
  friend class SceneManager;

  struct Timer {
    Ref<Component> owner;
    const Component* ownerKey;
    std::function<void()> fn;
    double due;
    double interval;  // < 0: one shot
    uint64_t seq;
    bool cancelled = false;
  };

  Node* WorldRoot() const { return root_.get(); }
  void ScheduleTimer(Component* owner, std::function<void()> fn, double delay, double interval);
  void CancelTimers(const Component* owner);
  bool HasTimers(const Component* owner) const;
  void QueueStart(Component* component);
  void Bury(std::unique_ptr<Node> node) { deadNodes_.push_back(std::move(node)); }
  void Bury(std::unique_ptr<Component> component) { deadComponents_.push_back(std::move(component)); }
  void FreeDead();
  void CollectLive(std::vector<Component*>& out) const;
  void RunStarts();
  void RunTimers();

  std::unique_ptr<Clock> clock_;
  Input input_;
  SceneManager scenes_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Node> root_;
  std::vector<std::unique_ptr<Node>> deadNodes_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<std::shared_ptr<Timer>> timers_;
  uint64_t nextTimerSeq_ = 0;
  std::vector<std::pair<int, std::function<void(bool)>>> focusHandlers_;
  int nextFocusId_ = 1;
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
  bool focused_ = true;
  bool quitRequested_ = false;
  bool lastFrameDrawn_ = false;
  int maxFps_ = 60;
  bool freeing_ = false;
};

}  // namespace engine
