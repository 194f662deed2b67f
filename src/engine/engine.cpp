/*
 * Runs the frame loop over a tree of nodes and keeps the queues that loop drains: pending starts,
 * timers and dead objects. Destroying something only marks it dead and moves it to a dead list;
 * FreeDead releases the memory between the steps of a frame, so raw pointers gathered for a walk
 * hold until that walk ends. Timers and pending starts refer to components through Ref, which
 * reads empty after death. All timing uses the clock's frame time, which moves once per frame.
 */
#include "engine/engine.h"

#include <algorithm>
#include <thread>

#include "engine/frame_pacer.h"
#include "engine/log.h"

namespace engine {

namespace {
// Timers due within this much of the frame time fire now; sums of 0.1 s steps drift a little.
constexpr double kTimerSlack = 1e-9;
}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<RealClock>()),
      scenes_(*this),
      root_(new Node(this, "")) {}

Engine::~Engine() {
  // The tree is emptied while every member still exists. The timers and dead lists are declared
  // after root_ and would otherwise be destroyed before it, yet killing a component uses them.
  DestroyAll();
  root_.reset();
}

ManualClock* Engine::GetManualClock() { return dynamic_cast<ManualClock*>(clock_.get()); }

void Engine::SetBackend(std::unique_ptr<Backend> backend) { backend_ = std::move(backend); }

int Engine::ScreenWidth() const { return backend_ ? backend_->Width() : screenWidth_; }
int Engine::ScreenHeight() const { return backend_ ? backend_->Height() : screenHeight_; }

void Engine::SetScreenSize(int width, int height) {
  screenWidth_ = std::max(1, width);
  screenHeight_ = std::max(1, height);
}

void Engine::NotifyFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  auto handlers = focusHandlers_;  // a handler may add or remove handlers
  for (auto& [id, fn] : handlers) {
    // The copy may still hold a handler that an earlier one removed in this round, so each id is
    // looked up again. Handlers added during the round first hear the next change.
    const bool stillThere = std::any_of(focusHandlers_.begin(), focusHandlers_.end(),
                                        [id = id](const auto& h) { return h.first == id; });
    if (stillThere) fn(focused);
  }
}

int Engine::AddFocusHandler(std::function<void(bool)> handler) {
  const int id = nextFocusId_++;
  focusHandlers_.emplace_back(id, std::move(handler));
  return id;
}

void Engine::RemoveFocusHandler(int id) {
  std::erase_if(focusHandlers_, [id](const auto& h) { return h.first == id; });
}

Node* Engine::CreateNode(std::string name, Node* parent) {
  Node* target = parent ? parent : root_.get();
  if (!target->IsAlive()) {
    // Building under a destroyed parent: the node is born at the top level instead of vanishing.
    LogWarning("CreateNode: parent of '" + name + "' is destroyed; created at the top level");
    target = root_.get();
  }
  auto owned = std::unique_ptr<Node>(new Node(this, std::move(name)));
  Node* raw = owned.get();
  raw->parent_ = target;
  target->children_.push_back(std::move(owned));
  return raw;
}

std::vector<Node*> Engine::RootNodes() const { return root_->Children(); }

Node* Engine::Find(std::string_view path) const { return root_->Find(path); }

Node* Engine::FindRecursive(std::string_view name) const { return root_->FindRecursive(name); }

void Engine::DestroyAll() {
  for (Node* n : root_->Children()) n->Destroy();
  FreeDead();
}

void Engine::QueueStart(Component* component) { pendingStarts_.emplace_back(component); }

void Engine::ScheduleTimer(Component* owner, std::function<void()> fn, double delay, double interval) {
  auto t = std::make_shared<Timer>();
  t->owner = Ref<Component>(owner);
  // The raw pointer serves only for comparison. Kill marks the component dead before it cancels
  // timers, when the Ref already reads empty and could no longer match.
  t->ownerKey = owner;
  t->fn = std::move(fn);
  // Counted from the frame's time, not the present instant, so equal delays requested in one frame
  // fall due together. Negative delays count as zero.
  t->due = clock_->Time() + std::max(0.0, delay);
  t->interval = interval;
  t->seq = nextTimerSeq_++;
  timers_.push_back(std::move(t));
}

void Engine::CancelTimers(const Component* owner) {
  // Erasing alone is not enough: RunTimers may be holding the same timer in its own list, and the
  // flag is what stops it there.
  for (auto& t : timers_)
    if (t->ownerKey == owner) t->cancelled = true;
  std::erase_if(timers_, [](const auto& t) { return t->cancelled; });
}

bool Engine::HasTimers(const Component* owner) const {
  return std::any_of(timers_.begin(), timers_.end(),
                     [owner](const auto& t) { return t->ownerKey == owner && !t->cancelled && t->owner; });
}

void Engine::RunTimers() {
  const double now = clock_->Time();
  const uint64_t cutoff = nextTimerSeq_;
  // A snapshot with shared ownership: calls scheduled while firing join timers_ only and wait for
  // a later frame, and a timer erased by CancelTimers stays valid here.
  std::vector<std::shared_ptr<Timer>> due;
  for (const auto& t : timers_)
    if (!t->cancelled && t->seq < cutoff && t->due <= now + kTimerSlack) due.push_back(t);
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
    return a->due != b->due ? a->due < b->due : a->seq < b->seq;
  });
  for (const auto& t : due) {
    if (t->cancelled) continue;
    if (!t->owner) {
      t->cancelled = true;
      continue;
    }
    if (t->interval < 0.0) {
      t->cancelled = true;  // one shot: spent before it runs, so CancelInvoke inside is harmless
    } else {
      // Keeps the rhythm when on time and drops missed calls when late. With interval 0.1 and due
      // 1.0, a frame at 1.02 sets 1.1, while a frame at 1.35 sets 1.35, which fires once in the
      // next frame.
      t->due = std::max(t->due + t->interval, now);
      t->seq = nextTimerSeq_++;  // a repeating call fires at most once per frame
    }
    auto fn = t->fn;  // the call may cancel its own timer
    fn();
  }
  std::erase_if(timers_, [](const auto& t) { return t->cancelled || !t->owner; });
}

void Engine::RunStarts() {
  if (pendingStarts_.empty()) return;
  std::vector<Ref<Component>> batch;
  // Swapping leaves the member queue empty, so a Start that adds components does not grow the list
  // being walked.
  batch.swap(pendingStarts_);
  std::vector<Ref<Component>> waiting;
  for (auto& ref : batch) {
    Component* c = ref.Get();
    if (!c || c->started_) continue;
    // Inactive components stay queued, so Start comes in the first frame that finds them active
    // and enabled.
    if (!c->IsActiveAndEnabled()) {
      waiting.push_back(ref);
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  // Components queued while starting wait for the next frame, after those still inactive.
  waiting.insert(waiting.end(), pendingStarts_.begin(), pendingStarts_.end());
  pendingStarts_.swap(waiting);
}

void Engine::CollectLive(std::vector<Component*>& out) const {
  struct Walker {
    static void Walk(const Node* n, std::vector<Component*>& out) {
      // An inactive node cuts off its whole subtree, so components reached below need no check of
      // their ancestors.
      if (!n->activeSelf_) return;
      for (const auto& c : n->components_)
        if (c->IsAlive() && c->enabled_ && c->started_) out.push_back(c.get());
      for (const auto& child : n->children_) Walk(child.get(), out);
    }
  };
  Walker::Walk(root_.get(), out);
}

void Engine::FreeDead() {
  // A nested call from a destructor returns here; the outer loop picks up whatever was buried
  // meanwhile.
  if (freeing_) return;
  freeing_ = true;
  // Destructors may destroy more; keep going until nothing is left.
  while (!deadNodes_.empty() || !deadComponents_.empty()) {
    // Moved out before clearing, so a destructor that buries more appends to the member list and
    // not to the one being destroyed.
    auto components = std::move(deadComponents_);
    deadComponents_.clear();
    auto nodes = std::move(deadNodes_);
    deadNodes_.clear();
    components.clear();
    nodes.clear();
  }
  freeing_ = false;
}

void Engine::RunFrame() {
  clock_->Tick();
  if (backend_) backend_->PollEvents(*this);
  input_.BeginFrame();

  // Runs before the live list is collected, so a component started now also gets its first Update
  // in this frame.
  RunStarts();
  FreeDead();

  std::vector<Component*> live;
  CollectLive(live);
  // Pointers stay valid for the whole walk: nothing is freed until FreeDead.
  for (Component* c : live)
    if (c->IsActiveAndEnabled() && c->started_) c->Update();
  FreeDead();

  RunTimers();
  FreeDead();

  live.clear();
  // Collected afresh, because updates and timed calls may have created, switched or destroyed
  // components, and FreeDead has since released the dead ones.
  CollectLive(live);
  for (Component* c : live)
    if (c->IsActiveAndEnabled() && c->started_) c->LateUpdate();
  FreeDead();

  scenes_.ProcessPendingLoad();
  FreeDead();

  // Without a back end this is false.
  lastFrameDrawn_ = backend_ && backend_->Render(*this);
}

std::optional<double> Engine::NextTimerDue() const {
  std::optional<double> due;
  // Timers of disabled components count too, since they still fire.
  for (const auto& t : timers_)
    if (!t->cancelled && t->owner && (!due || t->due < *due)) due = t->due;
  return due;
}

void Backend::WaitEvents(double seconds) {
  // This version sleeps the full time; input does not cut it short.
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Engine::Step(double seconds) {
  // Zero or negative seconds add nothing, so a manual clock then falls back to its own step.
  if (ManualClock* manual = GetManualClock()) manual->Advance(seconds);
  RunFrame();
}

void Engine::Run() {
  FramePacer pacer;
  while (!quitRequested_) {
    RunFrame();
    pacer.AfterFrame(*this);
  }
}

}  // namespace engine
