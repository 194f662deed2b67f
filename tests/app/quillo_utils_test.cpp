/*
 * Checks two helpers: one puts dots between thousands in a number held as text, with a comma
 * before the decimals, and the other empties a node of its children.
 */
#include "app/quillo_utils.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

TEST(QuilloUtils, SetFormatedNumber) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"", "0"},           {"7", "7"},         {"999", "999"},         {"1234", "1.234"},
      {"100000", "100.000"}, {"1234567", "1.234.567"}, {"1000,5", "1.000,5"}, {",5", "0,5"},
      {"12,3,4", "12,3"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuilloUtils::SetFormatedNumber(c.in), c.out) << c.in;
}

TEST(QuilloUtils, RemoveAllChildsInEmptiesAtOnce) {
  engine::Engine engine(std::make_unique<engine::ManualClock>());
  engine::Node* box = engine.CreateNode("box");
  for (int i = 0; i < 4; ++i) box->CreateChild(std::to_string(i));
  engine::Node* grand = box->GetChild(1)->CreateChild("g");
  // The reference tests false once its node is gone, which shows that grandchildren go too, before
  // any engine step.
  engine::Ref<engine::Node> grandRef(grand);
  QuilloUtils::RemoveAllChildsIn(box);
  EXPECT_EQ(box->ChildCount(), 0u);
  EXPECT_FALSE(grandRef);
  // No container: nothing anywhere goes, not the top-level nodes either.
  engine.CreateNode("other")->CreateChild("kept");
  QuilloUtils::RemoveAllChildsIn(nullptr);
  // Gives a delayed removal the chance to show up in the counts below.
  engine.Step(0);
  ASSERT_EQ(engine.RootNodes().size(), 2u);
  EXPECT_EQ(engine.RootNodes()[1]->ChildCount(), 1u);
}
