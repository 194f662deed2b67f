/*
 * Pins down the order in which components get their lifecycle calls, when timed calls fire, and
 * what a destroy does at once and in later frames. Each test builds a small node tree on an engine
 * with a manual clock and drives it with Step, so the results don't depend on real time. The calls
 * are read from the log a Recorder writes, or from counters and lists that the lambdas fill.
 * Destroying takes effect for handles, lookups and child counts immediately, even from inside an
 * Update or OnDestroy handler that is still running.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/engine.h"
#include "recorder.h"

using engine::Component;
using engine::Node;
using engine::Ref;
using engine_test::MakeEngine;
using engine_test::Recorder;
using Log = std::vector<std::string>;

TEST(Lifecycle, AwakeThenEnableThenStartOnceBeforeUpdates) {
  Log log;  // outlives the engine, whose shutdown still reports
  auto e = MakeEngine();
  Node* n = e->CreateNode("n");
  n->AddComponent<Recorder>(&log, "a");
  // Awake and enable run inside AddComponent, before any Step; start waits for the first frame.
  EXPECT_EQ(log, (Log{"a:awake", "a:enable"}));
  e->Step(0.1);
  e->Step(0.1);
  EXPECT_EQ(log, (Log{"a:awake", "a:enable", "a:start", "a:update", "a:update"}));
}

TEST(Lifecycle, InactiveNodeComponentIsCreatedButNotRunUntilActivated) {
  Log log;  // outlives the engine, whose shutdown still reports
  auto e = MakeEngine();
  Node* parent = e->CreateNode("parent");
  parent->SetActive(false);
  Node* child = parent->CreateChild("child");
  auto* r = child->AddComponent<Recorder>(&log, "c");
  e->Step(0.1);
  // Only Awake has run. The child was never switched off itself, but its inactive parent holds
  // back enable, start and update.
  EXPECT_EQ(log, (Log{"c:awake"}));
  EXPECT_FALSE(child->ActiveInHierarchy());
  parent->SetActive(true);
  e->Step(0.1);
  EXPECT_EQ(log, (Log{"c:awake", "c:enable", "c:start", "c:update"}));
  r->SetEnabled(false);
  e->Step(0.1);
  // Of the three steps, only the one between activation and SetEnabled(false) counted an update.
  EXPECT_EQ(r->updates, 1);
  EXPECT_EQ(log.back(), "c:disable");
}

TEST(Lifecycle, UpdatesRunInTreeOrder) {
  Log log;  // outlives the engine, whose shutdown still reports
  auto e = MakeEngine();
  Node* a = e->CreateNode("a");
  Node* b = e->CreateNode("b");
  Node* a1 = a->CreateChild("a1");
  // Components are added in the order b, a1, a, and b was created before a1, so neither order can
  // produce the expected log by accident. The tree order is a parent first, then its children,
  // then the next root.
  b->AddComponent<Recorder>(&log, "b");
  a1->AddComponent<Recorder>(&log, "a1");
  a->AddComponent<Recorder>(&log, "a");
  e->Step(0.1);
  // Drops the awake, enable and start entries of the first frame, leaving a frame of plain updates
  // to compare.
  log.clear();
  e->Step(0.1);
  EXPECT_EQ(log, (Log{"a:update", "a1:update", "b:update"}));
}

// A component that schedules timed calls, for the timer tests.
class Timed : public Component {
 public:
  std::vector<double> fired;
  void Later(double seconds) {
    Invoke([this] { fired.push_back(GetEngine().Time()); }, seconds);
  }
};

TEST(Timers, FireOnTheRunningClockInDueOrder) {
  auto e = MakeEngine();
  auto* t = e->CreateNode("n")->AddComponent<Timed>();
  std::vector<int> order;
  // Scheduled first but due last, so the order of scheduling would give 2, 1.
  t->Invoke([&] { order.push_back(2); }, 0.3);
  t->Invoke([&] { order.push_back(1); }, 0.1);
  for (int i = 0; i < 5; ++i) e->Step(0.1);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  // Due 0.25 s from now: the next Step covers 0.2 s and must not fire it, and the one after
  // reaches 0.3 s and must.
  t->Later(0.25);
  e->Step(0.2);
  EXPECT_TRUE(t->fired.empty());
  e->Step(0.1);
  ASSERT_EQ(t->fired.size(), 1u);
}

TEST(Timers, CancelInvokeCancelsEveryPendingCall) {
  auto e = MakeEngine();
  auto* t = e->CreateNode("n")->AddComponent<Timed>();
  t->Later(0.1);
  t->Later(0.5);
  // Pushes to the same list as the two single calls, so one emptiness check covers both kinds of
  // timer.
  t->InvokeRepeating([t] { t->fired.push_back(-1); }, 0.1, 0.1);
  EXPECT_TRUE(t->IsInvoking());
  t->CancelInvoke();
  EXPECT_FALSE(t->IsInvoking());
  for (int i = 0; i < 10; ++i) e->Step(0.1);
  EXPECT_TRUE(t->fired.empty());
}

TEST(Timers, NeverFireAfterComponentOrNodeIsDestroyed) {
  auto e = MakeEngine();
  int fired = 0;
  Node* a = e->CreateNode("a");
  auto* ta = a->AddComponent<Timed>();
  // The lambda touches only the counter, so a call that fires too late shows up as a wrong count.
  ta->Invoke([&] { ++fired; }, 0.1);
  auto* tb = e->CreateNode("b")->AddComponent<Timed>();
  tb->InvokeRepeating([&] { ++fired; }, 0.1, 0.1);
  // Covers both ways to lose a component: with its whole node, and alone while its node b lives
  // on.
  a->Destroy();
  tb->Destroy();
  for (int i = 0; i < 5; ++i) e->Step(0.1);
  EXPECT_EQ(fired, 0);
}

TEST(Timers, ATimedCallThatSchedulesZeroDelayRunsNextFrame) {
  auto e = MakeEngine();
  auto* t = e->CreateNode("n")->AddComponent<Timed>();
  // It schedules itself again before it records the call. If a zero delay were served within the
  // same frame, Step would never return. The type has to be spelled out because the lambda refers
  // to the variable being initialised.
  std::function<void()> again = [&] { t->Invoke(again, 0.0); t->fired.push_back(0); };
  t->Invoke(again, 0.0);
  e->Step(0.1);
  e->Step(0.1);
  EXPECT_EQ(t->fired.size(), 2u);  // once per frame, not an endless loop
}

// Destroys nodes from inside Update: its own, a sibling still to be updated, and children.
class Destroyer : public Component {
 public:
  // May stay empty, in which case Update does nothing.
  std::function<void(Destroyer&)> action;

 protected:
  void Update() override {
    if (action) action(*this);
  }
};

TEST(Destroy, HandlesReadEmptyAtOnceAndTheSubtreeStopsGettingCalls) {
  Log log;  // outlives the engine, whose shutdown still reports
  auto e = MakeEngine();
  Node* a = e->CreateNode("a");
  Node* child = a->CreateChild("child");
  auto* rec = child->AddComponent<Recorder>(&log, "child");
  // The handles are taken on the node, its child and the child's component, since destroying the
  // top one has to empty all three.
  Ref<Node> refA(a), refChild(child);
  Ref<Recorder> refRec(rec);
  e->Step(0.1);
  a->Destroy();
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refChild);
  EXPECT_FALSE(refRec);
  EXPECT_EQ(e->Find("a"), nullptr);
  EXPECT_EQ(log.back(), "child:destroy");
  EXPECT_EQ(log[log.size() - 2], "child:disable");
  // The destroy calls are already in the log here; the next Step must add nothing more.
  const size_t before = log.size();
  e->Step(0.1);
  EXPECT_EQ(log.size(), before);
}

TEST(Destroy, DuringUpdateOfSelfAndOfALaterSiblingIsSafe) {
  Log log;  // outlives the engine, whose shutdown still reports
  auto e = MakeEngine();
  Node* first = e->CreateNode("first");
  Node* second = e->CreateNode("second");
  second->AddComponent<Recorder>(&log, "second");
  auto* d = first->AddComponent<Destroyer>();
  Ref<Node> refSecond(second);
  // `first` updates before `second`, so the sibling is destroyed in the very frame in which its
  // own first update was still to come.
  d->action = [&](Destroyer& self) {
    refSecond->Destroy();
    self.GetNode()->Destroy();
    EXPECT_FALSE(self.IsAlive());  // still safe to touch while its Update returns
  };
  e->Step(0.1);
  EXPECT_FALSE(refSecond);
  EXPECT_EQ(std::count(log.begin(), log.end(), "second:update"), 0);
  EXPECT_TRUE(e->RootNodes().empty());
}

TEST(Destroy, WhileWalkingChildrenEveryChildGoes) {
  auto e = MakeEngine();
  Node* container = e->CreateNode("container");
  for (int i = 0; i < 5; ++i) container->CreateChild("item" + std::to_string(i));
  // Destroy runs during the walk over the child list. If it removed entries in place, the loop
  // could skip siblings or run over an invalid iterator.
  for (Node* child : container->Children()) child->Destroy();
  EXPECT_EQ(container->ChildCount(), 0u);
  // Rebuilt at once, the way lists are: old entries never count.
  container->CreateChild("fresh");
  EXPECT_EQ(container->ChildCount(), 1u);
  // The children are checked again after a frame, when index 0 must be the new child and not a
  // leftover of the five old ones.
  e->Step(0.1);
  EXPECT_EQ(container->GetChild(0)->Name(), "fresh");
}

// Destroys another node from OnDestroy: a chain reaction while a destroy is under way.
class Chain : public Component {
 public:
  Ref<Node> next;

 protected:
  void OnDestroy() override {
    if (next) next->Destroy();
  }
};

TEST(Destroy, FromAnOnDestroyHandlerIsSafe) {
  auto e = MakeEngine();
  Node* a = e->CreateNode("a");
  Node* b = e->CreateNode("b");
  Node* c = e->CreateNode("c");
  a->AddComponent<Chain>()->next = b;
  b->AddComponent<Chain>()->next = a;  // a cycle must not loop
  // The shortest cycle: the handler asks to destroy the node whose destruction is running it.
  c->AddComponent<Chain>()->next = c;
  a->Destroy();
  c->Destroy();
  e->Step(0.1);
  // Nobody destroyed b directly; it went through a's handler.
  EXPECT_TRUE(e->RootNodes().empty());
}

TEST(Destroy, ComponentAloneLeavesItsNode) {
  Log log;  // outlives the engine, whose shutdown still reports
  auto e = MakeEngine();
  Node* n = e->CreateNode("n");
  auto* r = n->AddComponent<Recorder>(&log, "r");
  e->Step(0.1);
  r->Destroy();
  // The lookup finds nothing straight away, without a Step in between.
  EXPECT_EQ(n->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(log.back(), "r:destroy");
  e->Step(0.1);
  EXPECT_TRUE(n->IsAlive());
}
