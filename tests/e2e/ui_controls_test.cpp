// Controls driven through injected input on the real engine: taps, toggles, typing, scrolling.
#include <SDL.h>

#include "render_fixture.h"

#include "engine/ui_animation.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_image.h"
#include "engine/ui_input_field.h"
#include "engine/ui_layout_group.h"
#include "engine/ui_scroll_view.h"
#include "engine/ui_text.h"

using namespace engine;

namespace {

// The canvas is 200x100 units on a 200x100 screen: canvas units are pixels (y up).
class ControlsTest : public HeadlessFixture {
 protected:
  // Adds the canvas on top of the base fixture, whose SetUp has to run first because the rest uses
  // its engine.
  void SetUp() override {
    HeadlessFixture::SetUp();
    canvasNode = engine->CreateNode("canvas");
    canvasNode->AddComponent<Canvas>()->referenceResolution = {200, 100};
    engine->Step(0.0);
  }
  // A control of `size` whose top-left corner is at screen pixel `topLeft`.
  Node* Control(Node* parent, Vec2 topLeft, Vec2 size) {
    // Anchors and pivot sit at the parent's top-left corner, so positions are relative to the
    // parent and the downward screen offset is negated for the y-up canvas. On the canvas itself,
    // {10, 10} with size {60, 30} covers x 10..70 and y 10..40.
    Node* n = parent->CreateChild("control");
    auto* rt = n->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0, 1};
    rt->sizeDelta = size;
    rt->anchoredPosition = {topLeft.x, -topLeft.y};
    n->AddComponent<UIImage>();
    return n;
  }
  // Press and release go into separate frames, so the controls see the pointer held down before it
  // is let go.
  void Tap(Vec2 p) {
    engine->GetInput().InjectMouseDown(p);
    engine->Step(1.0 / 60);
    engine->GetInput().InjectMouseUp(p);
    engine->Step(1.0 / 60);
  }
  // Moves the pointer in equal parts, one per frame. From y 40 to y 10 in 5 steps it moves 6 px a
  // frame. The cast matters: integer division would give 0 until the last step.
  void Drag(Vec2 from, Vec2 to, int steps = 5) {
    engine->GetInput().InjectMouseDown(from);
    engine->Step(1.0 / 60);
    for (int i = 1; i <= steps; ++i) {
      engine->GetInput().InjectMouseMove(Vec2::Lerp(from, to, static_cast<float>(i) / steps));
      engine->Step(1.0 / 60);
    }
    engine->GetInput().InjectMouseUp(to);
    engine->Step(1.0 / 60);
  }
  Node* canvasNode = nullptr;
};

}  // namespace

// The button covers x 10..70 and y 10..40, so (40, 25) is its centre and (150, 80) is well
// outside.
TEST_F(ControlsTest, TappedButtonFiresOnceAndOnlyWhenInteractable) {
  Button* b = Control(canvasNode, {10, 10}, {60, 30})->AddComponent<Button>();
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Tap({40, 25});
  EXPECT_EQ(clicks, 1);
  Tap({150, 80});  // beside it
  EXPECT_EQ(clicks, 1);
  b->interactable = false;
  Tap({40, 25});
  EXPECT_EQ(clicks, 1);
  b->interactable = true;
  // Pressed here, released elsewhere: no click.
  engine->GetInput().InjectMouseDown({40, 25});
  engine->Step(1.0 / 60);
  // The pressed state is checked between the two events, to prove that the press did reach the
  // button and only the release elsewhere prevented the click.
  EXPECT_TRUE(b->IsPressed());
  engine->GetInput().InjectMouseUp({150, 80});
  engine->Step(1.0 / 60);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(engine->GetInput().IsPointOverUI({40, 25}));
  EXPECT_FALSE(engine->GetInput().IsPointOverUI({150, 80}));
}

// The buttons cover x 10..70 and x 30..90 in the same rows. The tap at x 50 falls in the overlap
// and belongs to the one created later; x 15 is only on the lower one.
TEST_F(ControlsTest, TopmostControlTakesTheTap) {
  Button* under = Control(canvasNode, {10, 10}, {60, 30})->AddComponent<Button>();
  Button* over = Control(canvasNode, {30, 10}, {60, 30})->AddComponent<Button>();
  int u = 0, o = 0;
  under->onClick.AddListener([&] { ++u; });
  over->onClick.AddListener([&] { ++o; });
  Tap({50, 20});
  EXPECT_EQ(o, 1);
  EXPECT_EQ(u, 0);
  Tap({15, 20});
  EXPECT_EQ(u, 1);
  // A button that destroys itself when clicked does not trip the event system.
  over->onClick.AddListener([&] { over->GetNode()->Destroy(); });
  // The first tap raises o to 2 and destroys the upper button. The second tap at the same point
  // then reaches the lower one, which raises u to 2.
  Tap({50, 20});
  Tap({50, 20});
  EXPECT_EQ(o, 2);
  EXPECT_EQ(u, 2);
}

TEST_F(ControlsTest, ToggleFlipsAndGroupKeepsOneOn) {
  Toggle* a = Control(canvasNode, {0, 0}, {40, 40})->AddComponent<Toggle>();
  Toggle* b = Control(canvasNode, {50, 0}, {40, 40})->AddComponent<Toggle>();
  std::vector<bool> changes;
  a->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
  Tap({20, 20});
  EXPECT_TRUE(a->IsOn());
  Tap({20, 20});
  EXPECT_FALSE(a->IsOn());
  // Each tap must report exactly one change, with the new value, in order.
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  // Both toggles are off when they join the group. Tapping a switches it on, and tapping b then
  // has to switch a off as well.
  ToggleGroup* group = canvasNode->AddComponent<ToggleGroup>();
  a->group = group;
  b->group = group;
  Tap({20, 20});
  Tap({70, 20});
  EXPECT_FALSE(a->IsOn());
  EXPECT_TRUE(b->IsOn());
  Tap({70, 20});  // no switching off in a group
  EXPECT_TRUE(b->IsOn());
  EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{b}));
}

TEST_F(ControlsTest, InputFieldTakesUtf8AndBackspaceRemovesOneCharacter) {
  // The field is wired by hand: one child text shows the content and another serves as the
  // placeholder, both stretched over the field.
  Node* n = Control(canvasNode, {10, 10}, {150, 30});
  auto* field = n->AddComponent<InputField>();
  Node* textNode = n->CreateChild("text");
  textNode->AddComponent<RectTransform>()->Stretch();
  field->textComponent = textNode->AddComponent<Text>();
  Node* hintNode = n->CreateChild("hint");
  hintNode->AddComponent<RectTransform>()->Stretch();
  auto* hint = hintNode->AddComponent<Text>();
  hint->text = "Nombre";
  field->placeholder = hint;
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

  engine->GetInput().InjectText("ignored");  // not focused yet
  engine->Step(1.0 / 60);
  EXPECT_EQ(field->GetText(), "");
  Tap({50, 25});
  ASSERT_TRUE(field->IsFocused());
  engine->GetInput().InjectText("ñandú");
  engine->Step(1.0 / 60);
  EXPECT_EQ(field->GetText(), "ñandú");
  EXPECT_FALSE(hint->IsEnabled());
  // The last letter takes two bytes in UTF-8, so removing a single byte would leave a broken
  // sequence. The text goes from 7 bytes to 5, but only from 5 characters to 4.
  engine->GetInput().InjectKey(SDLK_BACKSPACE, true);
  engine->Step(1.0 / 60);
  EXPECT_EQ(field->GetText(), "ñand");
  EXPECT_EQ(field->textComponent->text, "ñand");

  // The limit counts characters, not bytes. Four are already there, so two of the typed ones fit
  // and the rest is dropped; the result is 6 characters in 9 bytes.
  field->characterLimit = 6;
  engine->GetInput().InjectText("¿é?xyz");
  engine->Step(1.0 / 60);
  EXPECT_EQ(field->GetText(), "ñand¿é");
  EXPECT_EQ(InputField::CountCharacters(field->GetText()), 6u);

  // Only the displayed text is masked, with one asterisk per character. The stored text stays as
  // typed, which the value passed to onEndEdit confirms below.
  field->contentType = InputField::ContentType::Password;
  engine->Step(1.0 / 60);
  EXPECT_EQ(field->textComponent->text, "******");

  // Return ends the edit: focus is lost and onEndEdit fires once with the full text.
  engine->GetInput().InjectKey(SDLK_RETURN, true);
  engine->Step(1.0 / 60);
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"ñand¿é"}));
}

TEST_F(ControlsTest, ScrollViewDragsClampsAndKeepsButtonsFromFiring) {
  Node* view = Control(canvasNode, {0, 0}, {100, 50});
  auto* scroll = view->AddComponent<ScrollView>();
  scroll->inertia = false;  // exact positions; the glide has its own test
  // The content is 200 high in a 50 high viewport, so its top can move between 0 and -150.
  Node* content = Control(view, {0, 0}, {100, 200});
  scroll->content = content->GetComponent<RectTransform>();
  Button* item = Control(content, {0, 0}, {100, 40})->AddComponent<Button>();
  int clicks = 0;
  item->onClick.AddListener([&] { ++clicks; });
  engine->Step(1.0 / 60);

  Drag({50, 40}, {50, 10});  // finger moves up 30 px: the list follows
  EXPECT_NEAR(content->GetComponent<RectTransform>()->ScreenRect().y, -30.0f, 0.5f);
  EXPECT_EQ(clicks, 0);
  // The finger moves down 35 px from an offset of -30, which would put the top at +5; the clamp
  // holds it at 0.
  Drag({50, 10}, {50, 45});  // back down past the top: clamped
  EXPECT_NEAR(content->GetComponent<RectTransform>()->ScreenRect().y, 0.0f, 0.5f);
  // The normalized y runs from 1 at the top of the content to 0 at the bottom.
  EXPECT_NEAR(scroll->NormalizedPosition().y, 1.0f, 1e-3f);
  scroll->SetNormalizedPosition({0, 0});  // bottom: 150 px of content above the viewport
  EXPECT_NEAR(content->GetComponent<RectTransform>()->ScreenRect().y, -150.0f, 0.5f);
  // The pointer is placed over the view before the wheel is turned. A positive wheel step moves
  // the content down, back towards its top.
  engine->GetInput().InjectMouseMove({50, 25});
  engine->GetInput().InjectWheel({0, 1});
  engine->Step(1.0 / 60);
  EXPECT_NEAR(content->GetComponent<RectTransform>()->ScreenRect().y, -150.0f + scroll->scrollSensitivity, 0.5f);

  // Clipped: the item scrolled out of the viewport takes no tap.
  scroll->SetNormalizedPosition({0, 0});
  // At the bottom the item lies at y -150..-110, so the tap at y 20 lands on other content. Back
  // at the top the item covers y 0..40 and the same tap hits it.
  Tap({50, 20});
  EXPECT_EQ(clicks, 0);
  scroll->SetNormalizedPosition({0, 1});
  Tap({50, 20});
  EXPECT_EQ(clicks, 1);
}

// Inertia is left at its default here. With 400 px of content in a 50 px viewport the list can
// travel no further than -350.
TEST_F(ControlsTest, FlickedListGlidesSlowsAndStopsAtTheEnd) {
  Node* view = Control(canvasNode, {0, 0}, {100, 50});
  auto* scroll = view->AddComponent<ScrollView>();
  Node* content = Control(view, {0, 0}, {100, 400});
  scroll->content = content->GetComponent<RectTransform>();
  engine->Step(1.0 / 60);
  // Reads the position afresh on each call. It gets smaller as the list scrolls towards its end.
  auto top = [&] { return content->GetComponent<RectTransform>()->ScreenRect().y; };
  // Three steps of 10 px per frame give the list a speed to carry on with after the release.
  Drag({50, 45}, {50, 15}, 3);  // a quick flick upwards
  const float released = top();
  engine->Step(1.0 / 60);
  const float y1 = top();
  engine->Step(1.0 / 60);
  const float y2 = top();
  EXPECT_LT(y1, released);                   // keeps going after the finger left
  EXPECT_GT(y1 - y2, 0.0f);
  EXPECT_LT(y1 - y2, released - y1 + 0.01f);  // and slows down
  // Ten seconds of frames, enough for the glide to die out; the velocity must then be exactly zero
  // and the position must not drift.
  for (int i = 0; i < 600; ++i) engine->Step(1.0 / 60);
  EXPECT_EQ(scroll->Velocity(), (Vec2{}));
  EXPECT_GE(top(), -350.0f - 0.5f);  // never past the end of the list
  const float rest = top();
  engine->Step(1.0 / 60);
  EXPECT_EQ(top(), rest);
}

TEST_F(ControlsTest, AFrameOfARunningAnimationIsAlwaysDrawn) {
  Node* n = Control(canvasNode, {0, 0}, {40, 40});
  auto* anim = n->AddComponent<UIAnimation>();
  // The idle steps let the new control settle. An undrawn frame must be possible first, or the
  // checks in the loop would prove nothing.
  engine->Step(1.0 / 60);
  engine->Step(1.0 / 60);
  EXPECT_FALSE(engine->LastFrameDrawn());  // nothing moves
  ASSERT_TRUE(anim->Play("pop"));
  for (int i = 0; i < 10; ++i) {
    engine->Step(1.0 / 60);
    EXPECT_TRUE(engine->LastFrameDrawn()) << i;
  }
}

TEST_F(ControlsTest, AnimationsPlayByNameOnTheAppClock) {
  Node* n = Control(canvasNode, {0, 0}, {40, 40});
  auto* anim = n->AddComponent<UIAnimation>();
  // An unknown name is refused with false, and nothing starts.
  EXPECT_FALSE(anim->Play("wobble"));
  bool done = false;
  ASSERT_TRUE(anim->Play("fadeOut", [&] { done = true; }));
  // At 0.1 s the fade is under way, and 0.5 s more takes it past its end. The test adds no
  // CanvasGroup itself, so the animation has to supply the one it fades.
  engine->Step(0.1);
  ASSERT_NE(n->GetComponent<CanvasGroup>(), nullptr);
  EXPECT_GT(n->GetComponent<CanvasGroup>()->alpha, 0.0f);
  EXPECT_LT(n->GetComponent<CanvasGroup>()->alpha, 1.0f);
  engine->Step(0.5);
  EXPECT_TRUE(done);
  EXPECT_EQ(n->GetComponent<CanvasGroup>()->alpha, 0.0f);

  // The scale is read before any step, so Play itself must apply the starting value; otherwise the
  // control would be seen at full size for a moment.
  ASSERT_TRUE(anim->Play("pop"));
  EXPECT_LT(n->LocalScale().x, 1.0f);
  engine->Step(1.0);
  EXPECT_EQ(n->LocalScale().x, 1.0f);

  // The resting place is noted before sliding. Sliding out ends 200 units to the left, the width
  // of the canvas, and sliding in must end at the original place, not at the shifted one.
  const Vec2 rest = n->GetComponent<RectTransform>()->anchoredPosition;
  ASSERT_TRUE(anim->Play("slideOutLeft"));
  engine->Step(1.0);
  EXPECT_NEAR(n->GetComponent<RectTransform>()->anchoredPosition.x, rest.x - 200.0f, 0.01f);
  ASSERT_TRUE(anim->Play("slideInLeft"));
  engine->Step(1.0);
  EXPECT_NEAR(n->GetComponent<RectTransform>()->anchoredPosition.x, rest.x, 0.01f);

  ASSERT_TRUE(anim->Play("bump"));  // there and back once
  engine->Step(0.12);
  EXPECT_GT(n->LocalScale().x, 1.1f);
  engine->Step(0.5);
  EXPECT_FALSE(anim->IsPlaying());
  EXPECT_EQ(n->LocalScale().x, 1.0f);

  ASSERT_TRUE(anim->Play("blink"));  // until stopped
  // Ten seconds pass and the animation must still be running. Stop then has to leave the control
  // fully visible, although the earlier fade ended at alpha 0.
  for (int i = 0; i < 100; ++i) engine->Step(0.1);
  EXPECT_TRUE(anim->IsPlaying());
  anim->Stop();
  EXPECT_EQ(n->GetComponent<CanvasGroup>()->alpha, 1.0f);
}

TEST_F(ControlsTest, ListRebuiltInAScrollViewStacksAndScrolls) {
  Node* view = Control(canvasNode, {0, 0}, {100, 50});
  auto* scroll = view->AddComponent<ScrollView>();
  // The content starts with no height; fitContent has to give it one from its entries.
  Node* content = Control(view, {0, 0}, {100, 0});
  auto* list = content->AddComponent<LayoutGroup>();
  list->spacing = {0, 10};
  list->paddingTop = 5;
  list->fitContent = true;
  scroll->content = content->GetComponent<RectTransform>();
  std::vector<int> clicked;
  for (int i = 0; i < 4; ++i) {  // as a screen rebuilds a list: entries from a template
    Node* entry = content->CreateChild("entry");
    auto* rt = entry->AddComponent<RectTransform>();
    rt->sizeDelta = {100, 30};
    entry->AddComponent<UIImage>();
    // The index is captured by value because the listener runs long after the loop variable is
    // gone.
    entry->AddComponent<Button>()->onClick.AddListener([&clicked, i] { clicked.push_back(i); });
  }
  engine->Step(1.0 / 60);
  // Padding 5, four entries of 30 and three gaps of 10 make 155. The second entry starts at 5 + 30
  // + 10 = 45.
  EXPECT_NEAR(content->GetComponent<RectTransform>()->LocalRect().h, 5 + 4 * 30 + 3 * 10, 0.01f);
  const Rect second = content->Children()[1]->GetComponent<RectTransform>()->ScreenRect();
  EXPECT_NEAR(second.y, 45.0f, 0.01f);
  EXPECT_NEAR(second.h, 30.0f, 0.01f);
  Tap({50, 20});
  // The offset is 50 - 155 = -105, so the last entry, at 125 in the content, shows at y 20..50 and
  // takes the tap at y 40. The earlier tap at y 20 hit the first entry, at y 5..35.
  scroll->SetNormalizedPosition({0, 0});  // bottom: the last entry fills the viewport's end
  Tap({50, 40});
  EXPECT_EQ(clicked, (std::vector<int>{0, 3}));
}
