/*
 * Checks when a requested scene load takes effect, what survives it, and what happens to unknown
 * or repeated scene names. LoadScene only notes the request; the swap comes at the end of a Step,
 * when the old scene's nodes are destroyed and the registered builder creates the new ones. The
 * fixture registers A and B and loads A, so each test begins with A current. The Recorders, the
 * Loader and the loaded hook share one log, which makes the order between them visible.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "recorder.h"

using engine::Component;
using engine::Engine;
using engine::Node;
using engine::Ref;
using engine_test::MakeEngine;
using engine_test::Recorder;
using Log = std::vector<std::string>;

// Asks for a scene load in its Update, then notes whether it ran again in the same frame.
class Loader : public Component {
 public:
  std::string target;
  Log* log = nullptr;

 protected:
  void Update() override {
    if (target.empty()) return;
    GetEngine().Scenes().LoadScene(target);
    // CurrentScene is read right after the request and must still name the old scene.
    log->push_back("requested " + target + " in " + GetEngine().Scenes().CurrentScene());
    // Without this, a Loader that lives on would repeat its request in every frame.
    target.clear();
  }
};

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    e = MakeEngine();
    e->Scenes().Register("A", [this](Engine& en) {
      Node* n = en.CreateNode("a_root");
      n->AddComponent<Recorder>(&log, "a");
      loader = n->AddComponent<Loader>();
      loader->log = &log;
    });
    e->Scenes().Register("B", [this](Engine& en) { en.CreateNode("b_root")->AddComponent<Recorder>(&log, "b"); });
    e->Scenes().AddLoadedHook([this](const std::string& name) { log.push_back("loaded " + name); });
    e->Scenes().LoadScene("A");
    // A is built at the end of this Step, so its components are awake and enabled but not yet
    // started. That is why "a:start" turns up in the first Step of a test.
    e->Step(0.1);
  }
  Log log;  // outlives the engine, whose shutdown still reports
  std::unique_ptr<Engine> e;
  // Points into scene A, so it can be used only until another scene replaces A.
  Loader* loader = nullptr;
};

TEST_F(Scenes, LoadRequestedMidFrameHappensAtEndOfThatFrame) {
  EXPECT_EQ(e->Scenes().CurrentScene(), "A");
  Node* keep = e->CreateNode("data");
  keep->SetPersistent(true);
  // Only the parent is marked persistent; the child must survive along with it.
  Node* keepChild = keep->CreateChild("manager");
  Ref<Node> aRoot(e->Find("a_root"));
  loader->target = "B";
  log.clear();
  e->Step(0.1);
  // The old scene still updated in the frame of the request, then was destroyed, then B built.
  EXPECT_EQ(log, (Log{"a:start", "a:update", "requested B in A", "a:disable", "a:destroy", "b:awake", "b:enable",
                      "loaded B"}));
  EXPECT_FALSE(aRoot);
  EXPECT_EQ(e->Scenes().CurrentScene(), "B");
  EXPECT_EQ(e->Find("data"), keep);
  EXPECT_EQ(keep->Find("manager"), keepChild);
  ASSERT_NE(e->Find("b_root"), nullptr);
}

TEST_F(Scenes, UnknownSceneIsALoggedNoOpAndKeepsAnEarlierRequest) {
  std::vector<std::string> lines;
  engine::SetLogSink([&](engine::LogLevel, std::string_view m) { lines.emplace_back(m); });
  e->Scenes().LoadScene("B");
  e->Scenes().LoadScene("Nowhere");
  // The sink holds a reference to the local `lines`, so it is removed before that goes out of
  // scope.
  engine::SetLogSink({});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Nowhere"), std::string::npos);
  e->Step(0.1);
  EXPECT_EQ(e->Scenes().CurrentScene(), "B");
}

TEST_F(Scenes, ASecondRegistrationOfANameIsRefusedAndTheFirstBuilderStays) {
  std::vector<std::string> lines;
  engine::SetLogSink([&](engine::LogLevel level, std::string_view m) {
    if (level == engine::LogLevel::Error) lines.emplace_back(m);
  });
  const bool again = e->Scenes().Register("B", [](Engine& en) { en.CreateNode("other_b"); });
  engine::SetLogSink({});
  EXPECT_FALSE(again);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("'B'"), std::string::npos);
  EXPECT_EQ(e->Scenes().RefusedNames(), std::vector<std::string>{"B"});
  e->Scenes().LoadScene("B");
  e->Step(0.1);
  // The load ran the first builder, so the refused one left no trace.
  EXPECT_NE(e->Find("b_root"), nullptr);
  EXPECT_EQ(e->Find("other_b"), nullptr);
}
