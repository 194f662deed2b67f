// Kit controls driven through injected input on the real headless engine.
#include <string>
#include <vector>

#include "engine/ui_image.h"
#include "engine/ui_input_field.h"
#include "engine/ui_scroll_view.h"
#include "engine/ui_text.h"
#include "kit_fixture.h"

using ui::Button;
using ui::ButtonSpec;

namespace {

// Drives the kit's buttons, lists, panels, tabs and badges with injected mouse, key and text
// input, then checks callbacks, state and screen rectangles. The fixture gives each test its own
// engine and a 1280 x 720 canvas. Injected input takes effect through a following Step, and Tap
// and Key step once for the press and once for the release. Tests step after building controls so
// that layout is done before positions are read or tapped.
Button* SmallIconButton(engine::Node* parent, engine::Vec2 size) {
  ButtonSpec spec;
  spec.icon = "icons/home";
  spec.size = size;
  spec.anchor = {0.5f, 0.5f};
  return ui::MakeButton(parent, "Small", spec);
}

}  // namespace

// However small a button is drawn and however the canvas is scaled, it answers over at least
// the theme's minimum touch target in screen pixels, centred on what is drawn.
TEST_F(KitTest, ButtonHitAreaIsAtLeastTheMinimumTouchTargetOnScreen) {
  struct Case {
    int screenW, screenH;
    engine::Vec2 size;  // canvas units
  };
  // The canvas follows the screen's width, so its scale is width / 1280. At 640 wide, 60 x 60
  // units are drawn as 30 x 30 pixels and 200 x 40 as 100 x 20; at 2560 wide, 30 x 30 units become
  // 60 x 60 pixels.
  const Case cases[] = {{1280, 720, {32, 32}}, {640, 360, {60, 60}}, {640, 360, {200, 40}}, {2560, 1440, {30, 30}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenW) + " wide, button " + std::to_string(c.size.x) + "x" + std::to_string(c.size.y));
    // Start destroys the previous engine's nodes and makes a new engine and canvas, so the theme
    // and the button must be fetched again in each turn.
    Start(c.screenW, c.screenH);
    const float minimum = ui::Kit::For(*engine).GetTheme().minTouchTarget;
    Button* b = SmallIconButton(canvas, c.size);
    int clicks = 0;
    b->onClick.AddListener([&] { ++clicks; });
    Step(2);
    const engine::Rect hit = b->GetHitArea()->ScreenRect();
    EXPECT_GE(hit.w, minimum - 0.5f);
    EXPECT_GE(hit.h, minimum - 0.5f);
    // A tap just inside the minimum target, outside the drawn button, still counts.
    const engine::Rect drawn = b->GetNode()->GetComponent<engine::RectTransform>()->ScreenRect();
    const engine::Vec2 centre{drawn.x + drawn.w * 0.5f, drawn.y + drawn.h * 0.5f};
    // One pixel inside the edge of the minimum target, measured from the centre: a minimum of 60
    // would give 29.
    const float reach = minimum * 0.5f - 1.0f;
    Tap({centre.x, centre.y - reach});
    // A wide button reaches past the minimum target, so the larger distance is used. The 200 x 40
    // case is drawn 100 pixels wide, and its own edge gives 50 - 1 = 49.
    Tap({centre.x - std::max(reach, drawn.w * 0.5f - 1.0f), centre.y});
    EXPECT_EQ(clicks, 2);
    // Beyond both the drawing and the target: nothing.
    Tap({centre.x, centre.y - std::max(reach, drawn.h * 0.5f) - 4.0f});
    // The last tap lands at least 3 pixels above the minimum target (half of it, less 1, plus 4)
    // and 4 above the drawing, so the count must not move.
    EXPECT_EQ(clicks, 2);
  }
}

TEST_F(KitTest, PressedButtonSinksAndDarkensUntilReleased) {
  Button* b = ui::MakeButton(canvas, "Go", ui::ButtonSpec().Text("¡Empezar!"));
  Step(2);
  // The face is read apart from the button's own node because it is the part that moves when
  // pressed.
  engine::RectTransform* face = b->GetFace()->GetNode()->GetComponent<engine::RectTransform>();
  const engine::Rect up = face->ScreenRect();
  const engine::Color normal = b->GetFace()->stateTint;
  // Pressed without a release, so the held state can be looked at between the two steps; Tap would
  // pass over it.
  engine->GetInput().InjectMouseDown(Centre(b->GetNode()));
  Step();
  EXPECT_TRUE(b->IsPressed());
  const engine::Rect down = face->ScreenRect();
  // At 1280 wide one canvas unit is one pixel, so the theme's depth compares directly with screen
  // distances.
  EXPECT_NEAR(down.y - up.y, ui::Kit::For(*engine).GetTheme().dropDepth, 0.5f);  // pixels grow downwards
  EXPECT_LT(b->GetFace()->stateTint.r, normal.r);
  engine->GetInput().InjectMouseUp(Centre(b->GetNode()));
  Step();
  EXPECT_FALSE(b->IsPressed());
  EXPECT_NEAR(face->ScreenRect().y, up.y, 0.5f);
  EXPECT_EQ(b->GetFace()->stateTint, normal);
}

TEST_F(KitTest, TapRaisesTheButtonsSoundThroughTheKitHookBeforeItsClick) {
  std::vector<std::string> heard;
  // The sound and the click write to the same list, so their order is checked as well as their
  // number.
  ui::Kit::For(*engine).onSound.AddListener([&](ui::Sound s) { heard.push_back("sound " + std::to_string(static_cast<int>(s))); });
  Button* ok = ui::MakeButton(canvas, "Ok", ui::ButtonSpec().Text("Ok").At({0.3f, 0.5f}).Sounds(ui::Sound::Ok));
  Button* quiet = ui::MakeButton(canvas, "Quiet", ui::ButtonSpec().Text("Nada").At({0.7f, 0.5f}));
  ok->onClick.AddListener([&] { heard.push_back("click"); });
  Step(2);
  Tap(Centre(ok->GetNode()));
  Tap(Centre(quiet->GetNode()));  // no sound of its own
  // A button that is not interactable must give neither its sound nor its click, so this tap adds
  // nothing to the list.
  ok->interactable = false;
  Tap(Centre(ok->GetNode()));
  const std::vector<std::string> want = {"sound " + std::to_string(static_cast<int>(ui::Sound::Ok)), "click"};
  EXPECT_EQ(heard, want);
}

TEST_F(KitTest, ListIsBuiltFromItsTemplateAndRefilledWhole) {
  engine::Node* box = ui::Pinned(canvas, "Box", {0.5f, 0.5f}, {500, 400});
  int built = 0;
  // The list calls this to make a row under the content node it hands over; the counter shows that
  // six names take exactly six calls.
  ui::ScrollList* list = ui::MakeScrollList(box, "List", {}, [&](engine::Node* content) {
    ++built;
    return ui::MakeRow(content, 90);
  });
  const std::vector<std::string> names = {"Sofía", "Tomás", "Lola", "Juan", "Ana", "Pedro"};
  list->Fill(names, [](engine::Node* row, const std::string& name, size_t) { ui::Label(row, name); });
  Step(2);
  ASSERT_EQ(list->RowCount(), names.size());
  EXPECT_EQ(built, 6);
  const std::vector<engine::Node*> rows = list->Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i]->GetComponentInChildren<engine::Text>()->text, names[i]);
    const engine::Rect r = rows[i]->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.h, 90.0f, 0.5f);
    EXPECT_GT(r.w, 400.0f);  // column rows take the list's width
    if (i > 0) {
      EXPECT_GT(r.y, rows[i - 1]->GetComponent<engine::RectTransform>()->ScreenRect().y);
    }
  }
  // Six rows of 90 do not fit in 400: dragging up shows later rows.
  const float firstY = rows[0]->GetComponent<engine::RectTransform>()->ScreenRect().y;
  const engine::Vec2 c = Centre(box);
  engine->GetInput().InjectMouseDown(c);
  Step();
  // The drag goes up in six moves of 25 pixels, 150 in all, with a frame after each so the list
  // sees a gradual movement rather than one jump.
  for (int i = 1; i <= 6; ++i) {
    engine->GetInput().InjectMouseMove({c.x, c.y - 25.0f * i});
    Step();
  }
  engine->GetInput().InjectMouseUp({c.x, c.y - 150});
  Step();
  // Six rows of 90 make 540, so a box of 400 leaves at least 140 to scroll. Asking for just over
  // 100 leaves slack in the 150-pixel drag.
  EXPECT_LT(rows[0]->GetComponent<engine::RectTransform>()->ScreenRect().y, firstY - 100.0f);

  // Filling again replaces all the rows and not just the first two. The checks below ask for
  // Rows() anew, since the earlier vector belongs to the first fill.
  list->Fill(std::vector<std::string>{"Uno", "Dos"}, [](engine::Node* row, const std::string& n, size_t) { ui::Label(row, n); });
  Step();
  EXPECT_EQ(list->RowCount(), 2u);
  EXPECT_EQ(list->Rows()[1]->GetComponentInChildren<engine::Text>()->text, "Dos");
  EXPECT_NEAR(list->Rows()[0]->GetComponent<engine::RectTransform>()->ScreenRect().y, firstY, 0.5f);  // back at the start
}

TEST_F(KitTest, YesNoQuestionIsAnsweredOnceAndOnlyTheLatestHandlerHears) {
  ui::YesNoPanel* panel = ui::MakeYesNoPanel(canvas);
  Step();
  EXPECT_FALSE(panel->IsOpen());
  std::vector<std::string> answers;
  panel->Ask("¿Primera?", [&](bool yes) { answers.push_back(std::string("first ") + (yes ? "yes" : "no")); });
  // Asking again before an answer replaces both the question and its handler; the first handler is
  // dropped without being called.
  panel->Ask("¿Segunda?", [&](bool yes) { answers.push_back(std::string("second ") + (yes ? "yes" : "no")); });
  Step();
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(panel->question->text, "¿Segunda?");
  // The point is kept so the second tap hits the same place after the panel has closed.
  const engine::Vec2 yes = Centre(panel->yesButton->GetNode());
  Tap(yes);
  Tap(yes);  // the panel is gone: a second tap answers nothing
  // Answering a closed panel directly must not reach the old handler either.
  panel->Answer(false);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(answers, std::vector<std::string>{"second yes"});

  // A handler may ask the next question at once; that one stays open.
  panel->Ask("¿Seguro?", [&](bool yes) {
    answers.push_back(yes ? "sure" : "not sure");
    // This runs while the first answer is still being handled. The panel must not close or clear
    // its handler after the call, or it would take the new question with it.
    panel->Ask("¿Del todo?", [&](bool y) { answers.push_back(y ? "quite" : "not quite"); });
  });
  Step();
  Tap(Centre(panel->noButton->GetNode()));
  EXPECT_TRUE(panel->IsOpen());
  EXPECT_EQ(panel->question->text, "¿Del todo?");
  Tap(Centre(panel->noButton->GetNode()));
  EXPECT_EQ(answers, (std::vector<std::string>{"second yes", "not sure", "not quite"}));
}

TEST_F(KitTest, YesNoPanelSwallowsTapsMeantForTheScreenBelow) {
  // Made before the panel on the same canvas, so the panel lies above it and gets the tap first.
  Button* below = ui::MakeButton(canvas, "Below", ui::ButtonSpec().Text("Debajo").At({0.1f, 0.1f}));
  int clicks = 0;
  below->onClick.AddListener([&] { ++clicks; });
  ui::YesNoPanel* panel = ui::MakeYesNoPanel(canvas);
  panel->Ask("¿Y?", [](bool) {});
  Step(2);
  Tap(Centre(below->GetNode()));
  EXPECT_EQ(clicks, 0);
  // A tap outside the two buttons does not count as an answer, so the question remains.
  EXPECT_TRUE(panel->IsOpen());
}

TEST_F(KitTest, TextPanelReturnsWhatWasTypedAndStaysOpenWhenRefused) {
  ui::TextPanel* panel = ui::MakeTextPanel(canvas);
  std::vector<std::string> got;
  bool accept = false;
  // The handler's result decides what happens next: false keeps the panel open, true closes it. It
  // reads accept by reference, so changing the variable later changes the same handler's verdict.
  panel->Open("Nombre de la historia", "Mi", [&](const std::string& text) {
    got.push_back(text);
    return accept;
  });
  Step(2);
  EXPECT_EQ(panel->title->text, "Nombre de la historia");
  EXPECT_TRUE(panel->field->IsFocused());
  // Typed text goes after the initial "Mi", with no click on the field needed because opening the
  // panel focused it.
  engine->GetInput().InjectText(" cuento de Sofía");
  Step();
  EXPECT_EQ(panel->GetText(), "Mi cuento de Sofía");
  Tap(Centre(panel->confirmButton->GetNode()));
  EXPECT_TRUE(panel->IsOpen());  // refused: still open, text kept
  accept = true;
  // Return confirms just as the button does, so the handler hears the same text a second time.
  Key(SDLK_RETURN);
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(got, (std::vector<std::string>{"Mi cuento de Sofía", "Mi cuento de Sofía"}));

  // Cancel (button or Escape) hands nothing over.
  int cancels = 0;
  panel->Open("Otro", "", [&](const std::string& t) { got.push_back(t); return true; }, [&] { ++cancels; });
  Step();
  // Opening again starts from the text given, not from what was typed last time.
  EXPECT_EQ(panel->GetText(), "");
  Key(SDLK_ESCAPE);
  EXPECT_FALSE(panel->IsOpen());
  panel->Open("Otro", "x", [&](const std::string& t) { got.push_back(t); return true; }, [&] { ++cancels; });
  Step();
  Tap(Centre(panel->cancelButton->GetNode()));
  EXPECT_FALSE(panel->IsOpen());
  EXPECT_EQ(cancels, 2);
  // Still the two entries from the first panel: neither cancelled one called its handler.
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(KitTest, TabsKeepOneChosenAndReportOnlyChanges) {
  ui::Tabs* tabs = ui::MakeTabs(ui::Pinned(canvas, "Bar", {0.5f, 0.5f}, {700, 72}), "Tabs");
  std::vector<int> changes;
  int sounds = 0;
  ui::Kit::For(*engine).onSound.AddListener([&](ui::Sound) { ++sounds; });
  // Listening starts before any tab is added, so the result also shows that the first tab becomes
  // chosen without reporting a change.
  tabs->onChanged.AddListener([&](int i) { changes.push_back(i); });
  tabs->Add("Últimas");
  tabs->Add("Destacadas");
  tabs->Add("", "icons/star");
  Step(2);
  EXPECT_EQ(tabs->Selected(), 0);
  Tap(Centre(tabs->TabButton(1)->GetNode()));
  Tap(Centre(tabs->TabButton(1)->GetNode()));  // already chosen
  Tap(Centre(tabs->TabButton(2)->GetNode()));
  EXPECT_EQ(changes, (std::vector<int>{1, 2}));
  // Three taps give two sounds: the tap on the tab already chosen is silent as well as unreported.
  EXPECT_EQ(sounds, 2);
  EXPECT_EQ(tabs->TabButton(2)->GetTone(), tabs->chosenTone);
  EXPECT_EQ(tabs->TabButton(1)->GetTone(), tabs->otherTone);
  // Side by side, left to right, not overlapping.
  const engine::Rect a = tabs->TabButton(0)->GetNode()->GetComponent<engine::RectTransform>()->ScreenRect();
  const engine::Rect b = tabs->TabButton(1)->GetNode()->GetComponent<engine::RectTransform>()->ScreenRect();
  EXPECT_GE(b.x, a.x + a.w);
}

TEST_F(KitTest, BadgeShowsCountsAndHidesAtZero) {
  Button* b = ui::MakeButton(canvas, "Stories", ui::ButtonSpec().Icon("icons/stories").Round());
  ui::Badge* badge = ui::MakeBadge(b->GetNode());
  struct Case {
    int count;
    bool shown;
    const char* text;
  };
  // One badge goes through all the counts, so 99 after -2 also shows that it comes back once
  // hidden. Zero and negative counts hide it and empty its text; 99 is the last number written
  // out, and 100 becomes "99+".
  for (const Case& c : {Case{3, true, "3"}, Case{0, false, ""}, Case{-2, false, ""}, Case{99, true, "99"}, Case{100, true, "99+"}}) {
    SCOPED_TRACE(c.count);
    badge->SetCount(c.count);
    EXPECT_EQ(badge->GetNode()->ActiveSelf(), c.shown);
    EXPECT_EQ(badge->label->text, c.text);
  }
}

TEST_F(KitTest, LoadingOverlayStartsHiddenAndSpinsWhileShown) {
  engine::Node* overlay = ui::MakeLoadingOverlay(canvas);
  EXPECT_FALSE(overlay->ActiveSelf());
  overlay->SetActive(true);
  engine::Node* spinner = overlay->Find("Spinner");
  ASSERT_NE(spinner, nullptr);
  // The angle is read after the overlay is shown, so the ten frames below, a sixth of a second,
  // account for the whole change.
  const float before = spinner->LocalRotation();
  Step(10);
  EXPECT_NE(spinner->LocalRotation(), before);
  EXPECT_EQ(overlay->GetComponentInChildren<engine::Text>()->text, "Cargando...");
}
