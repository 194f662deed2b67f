#include <gtest/gtest.h>

#include "editor/avatar_actions_manager.h"
#include "editor/avatar_expresions_manager.h"
#include "stage_fixture.h"

namespace {

class AvatarActor : public stage_test::StageTest {
 protected:
  Avatar* Place(const std::string& look, int id = 0, bool goLeft = false) {
    auto a = std::make_shared<SOAvatarData>();
    a->id = id;
    a->goLeft = goLeft;
    a->customizationSerialized = look;
    objects->AddSceneObject(a);
    Step();  // managers start and subscribe
    return dynamic_cast<Avatar*>(objects->Objects().back());
  }
  std::shared_ptr<SOActionData> Action(int id) { return items->GetAction(id); }
};

TEST_F(AvatarActor, TheStringPicksTheBody) {
  struct Case {
    const char* look;
    const char* body;  // name of the model root under the body node
    sexs sex;
  };
  for (const Case& c : {Case{"0*0*b*ex_0*", "boy", sexs::BOY}, Case{"0*0*g*ex_0*", "girl", sexs::GIRL},
                        Case{"", "girl", sexs::GIRL}}) {
    SCOPED_TRACE(c.look);
    objects->ResetScene();
    Avatar* a = Place(c.look);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->asset);
    EXPECT_NE(a->asset->FindRecursive(c.body), nullptr);
    EXPECT_EQ(a->sex, c.sex);
    ASSERT_NE(a->GetAnimator(), nullptr);
    ASSERT_NE(a->GetHeadAnimator(), nullptr);
    EXPECT_EQ(a->GetHeadAnimator()->GetNode()->Name(), "head");
    EXPECT_EQ(a->avatarCustomizer->avatar, a);
  }
}

// Looks come inside other users' films: whatever a field holds, the avatar is built, a field
// that is missing reads as "anything else" and a number that does not read is passed over.
TEST_F(AvatarActor, ForeignLooksAreReadFieldByField) {
  struct Case {
    const char* look;
    const char* body;
    int id;      // the record's id after reading (placed with 5)
    int action;  // the action recorded after reading
  };
  const Case cases[] = {
      {"12", "girl", 12, 0},                                        // the id alone
      {"x*y*z*", "girl", 5, 0},                                     // nothing reads
      {"**", "girl", 5, 0},                                         // empty fields
      {"4*19*", "girl", 4, 19},                                     // no sex field
      {"3*99999999999*b*hair:a:b*dress:1*:::*ex_*", "boy", 3, 0},  // out of range, half entries
      {"6*-1*b*ex_-7*", "boy", 6, 0},                               // ids that name nothing
      {"7*19*b*hair:1:99999*ex_99999999999*", "boy", 7, 19},        // colour out of every palette
  };
  // What a look without a readable expression leaves: the template's own face.
  const auto templateFace = Place("", 5)->avatarExpresionsManager->currentExpresion;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    objects->ResetScene();
    Avatar* a = Place(c.look, 5);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->asset);
    EXPECT_NE(a->asset->FindRecursive(c.body), nullptr);
    EXPECT_EQ(a->Id(), c.id);
    ASSERT_TRUE(a->avatarActionsManager->currentAction);
    EXPECT_EQ(a->avatarActionsManager->currentAction->id, c.action);
    // No expression field reads in these looks: an action that reads brings its own face,
    // otherwise the template's stays.
    const auto face = c.action == 19 ? items->GetExpression(Action(19)->expressionID) : templateFace;
    EXPECT_EQ(a->avatarExpresionsManager->currentExpresion, face);
    Step();
  }
}

TEST_F(AvatarActor, FacingLeftMirrorsTheBodyOnly) {
  Avatar* a = Place("0*0*g*ex_0*", 0, true);
  EXPECT_EQ(a->asset->LocalScale().x, -1.0f);
  EXPECT_EQ(a->GetNode()->LocalScale().x, 1.0f);
  a->LookAtLeft(false);
  EXPECT_EQ(a->asset->LocalScale().x, 1.0f);
}

TEST_F(AvatarActor, ActionEventsReachEveryAvatarWithThatIdOnly) {
  Avatar* stage = Place("2*0*g*ex_0*", 2);
  Avatar* preview = Place("2*0*b*ex_0*", 2);
  Avatar* other = Place("3*0*g*ex_0*", 3);
  auto hello = Action(19);
  ASSERT_TRUE(hello);
  Events::OnAction.Invoke(2, hello);
  EXPECT_EQ(stage->GetAnimator()->CurrentState(), hello->clip);
  EXPECT_EQ(preview->GetAnimator()->CurrentState(), hello->clip);
  EXPECT_EQ(stage->avatarActionsManager->currentAction, hello);
  EXPECT_NE(other->GetAnimator()->CurrentState(), hello->clip);

  auto noClip = std::make_shared<SOActionData>(*hello);
  noClip->clip.clear();
  Events::OnAction.Invoke(2, noClip);
  EXPECT_EQ(stage->GetAnimator()->CurrentState(), "idle");
  EXPECT_EQ(stage->avatarActionsManager->currentAction, hello);  // still recorded
  Events::OnAction.Invoke(2, nullptr);
  Events::OnAction.Invoke(42, hello);  // nobody has that id
}

TEST_F(AvatarActor, AfterAKeyframeIsPlacedAWalkerResumesItsAction) {
  Avatar* a = Place("0*19*g*ex_0*");
  const std::string hello = Action(19)->clip;
  ASSERT_EQ(a->GetAnimator()->CurrentState(), hello);
  a->avatarActionsManager->Walk();
  EXPECT_EQ(a->GetAnimator()->CurrentState(), "walk");
  Events::SceneCompleteLoading.Invoke();
  EXPECT_EQ(a->GetAnimator()->CurrentState(), hello);
}

TEST_F(AvatarActor, ExpressionsFromStringsAndEvents) {
  Avatar* a = Place("0*0*g*ex_0*");
  AvatarExpresionsManager* faces = a->avatarExpresionsManager;
  auto expression = items->expressions.at(2);
  EXPECT_TRUE(faces->SetExpressions("0*0*g*hair:1:0*ex_" + std::to_string(expression->id) + "*"));
  EXPECT_EQ(a->GetHeadAnimator()->CurrentState(), expression->clip);
  EXPECT_EQ(faces->currentExpresion, expression);
  EXPECT_FALSE(faces->SetExpressions("0*0*g*hair:1:0*"));
  EXPECT_FALSE(faces->SetExpressions("0*"));
  EXPECT_FALSE(faces->SetExpressions("0*0*g*ex_x*"));
  EXPECT_FALSE(faces->SetExpressions("0*0*g*ex_99999999999*"));
  EXPECT_FALSE(faces->SetExpressions("0*2*g*ex_77*"));  // no expression has id 77: none, as the reader has it
  EXPECT_EQ(faces->currentExpresion, expression);

  auto other = items->expressions.at(3);
  Events::OnExpression.Invoke(1, other);  // another avatar's
  EXPECT_EQ(faces->currentExpresion, expression);
  Events::OnExpression.Invoke(0, other);
  EXPECT_EQ(a->GetHeadAnimator()->CurrentState(), other->clip);
}

TEST_F(AvatarActor, AStoredExpressionWinsOverTheActionsOwn) {
  auto cry = Action(2);
  ASSERT_TRUE(cry);
  Avatar* own = Place("0*2*g*hair:1:0*");  // no "ex_" field: the action's expression
  ASSERT_TRUE(own->avatarExpresionsManager->currentExpresion);
  EXPECT_EQ(own->avatarExpresionsManager->currentExpresion->id, cry->expressionID);
  Avatar* stored = Place("1*2*g*hair:1:0*ex_6*", 1);
  EXPECT_EQ(stored->avatarExpresionsManager->currentExpresion->id, 6);
  EXPECT_EQ(stored->avatarActionsManager->currentAction, cry);
}

}  // namespace
