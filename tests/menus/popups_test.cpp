// The simple popup and the parental gate on the real headless engine, answering the bus.
#include <set>
#include <string>
#include <vector>

#include "app/events.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "kit_fixture.h"
#include "menus/menu_overlays.h"
#include "menus/parental_gate.h"
#include "menus/ui_simple_popup.h"
#include "platform/random.h"

namespace {

// Runs the overlays that BuildMenuOverlays puts on the fixture's canvas and records what they send
// back through the event bus. Tests open the gate by event, answer it by input or by direct calls,
// and read the recorded lists.
class PopupsTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    BuildMenuOverlays(*engine, *canvas);
    gate = engine->FindComponent<ParentalGate>(true);
    popup = engine->FindComponent<UISimplePopup>(true);
    Events::OnSimplePopup.Add(this, "seen", [this](const std::string& t, const std::string& x) { popups.push_back(t + "|" + x); });
    Step(2);
  }
  void TearDown() override {
    // Takes the handler off by the same owner and key it was added with, because it captures this
    // fixture and must not be called once the fixture is gone.
    Events::OnSimplePopup.Remove(this, "seen");
    KitTest::TearDown();
  }
  // Opens the gate and records what its onDone hears; doNext marks `ranNext` when called.
  void OpenGate() {
    Events::OnParentalGate.Invoke([this](bool correct, const Events::Action& next) {
      answers.push_back(correct);
      if (next) next();
    }, [this] { ++ranNext; });
    Step();
  }
  // Goes the way a user does: tap the field, type, tap Ok. The Step between lets the injected text
  // arrive before Ok is tapped.
  void Answer(const std::string& typed) {
    Tap(Centre(gate->inputField->GetNode()));
    engine->GetInput().InjectText(typed);
    Step();
    Tap(Centre(gate->panel->FindRecursive("Ok")));
  }
  bool PopupShown() const { return popup->panel->ActiveSelf(); }

  ParentalGate* gate = nullptr;
  UISimplePopup* popup = nullptr;
  // One "title|text" entry for each popup event, in order of arrival.
  std::vector<std::string> popups;
  std::vector<bool> answers;
  int ranNext = 0;
};

}  // namespace

TEST_F(PopupsTest, BothStartClosed) {
  EXPECT_FALSE(gate->IsOpen());
  EXPECT_FALSE(PopupShown());
}

TEST_F(PopupsTest, GateAsksAProductOfThreeToSevenByFiveToNine) {
  // The fixed seed makes the 300 questions the same on each run, so the sets compared below do not
  // vary by chance.
  platform::Random::Seed(7);
  std::set<int> as, bs;
  for (int i = 0; i < 300; ++i) {
    OpenGate();
    int a = 0, b = 0;
    ASSERT_EQ(std::sscanf(gate->texto->text.c_str(), "¿Cuánto es...\n%d x %d ?", &a, &b), 2) << gate->texto->text;
    // sscanf returns 2 as soon as both numbers are read and would not notice a wrong ending, so
    // the whole text is rebuilt and compared.
    EXPECT_EQ(gate->texto->text, "¿Cuánto es...\n" + std::to_string(a) + " x " + std::to_string(b) + " ?");
    EXPECT_EQ(gate->Result(), a * b);
    as.insert(a);
    bs.insert(b);
  }
  EXPECT_EQ(as, (std::set<int>{3, 4, 5, 6, 7}));
  EXPECT_EQ(bs, (std::set<int>{6, 7, 8, 9}));
}

TEST_F(PopupsTest, GateJudgesTheTypedAnswerAndHandsDoNextBack) {
  struct Case {
    const char* name;
    int offset;  // added to the right answer
    bool correct;
    const char* popupText;
  };
  for (const Case& c : {Case{"right", 0, true, "Muy Bien!|El cálculo es correcto"},
                        Case{"wrong", 1, false, "Incorrecto|Preguntale a tus padres"}}) {
    SCOPED_TRACE(c.name);
    answers.clear();
    popups.clear();
    ranNext = 0;
    OpenGate();
    // For 3 x 6 the right case types 18 and the wrong one 19. Result is read after OpenGate so
    // that it belongs to the question on screen.
    Answer(std::to_string(gate->Result() + c.offset));
    EXPECT_EQ(answers, std::vector<bool>{c.correct});
    EXPECT_EQ(ranNext, 1);  // the sender got its doNext back and ran it; the gate never does
    EXPECT_EQ(popups, std::vector<std::string>{c.popupText});
    EXPECT_FALSE(gate->IsOpen());
  }
}

TEST_F(PopupsTest, GateDoesNotJudgeWhatIsNoWholeNumber) {
  OpenGate();
  // "12a" and "3.5" start with digits: a parser that stops at the first odd character would judge
  // them as 12 and 3. The gate has to stay open after each, since all four share one opening.
  for (const char* typed : {"", "doce", "12a", "3.5"}) {
    SCOPED_TRACE(typed);
    gate->inputField->SetText(typed);
    gate->OnClick();
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(gate->IsOpen());
  }
}

TEST_F(PopupsTest, ANewGateReplacesTheOpenOne) {
  OpenGate();
  int firstCalls = 0;
  Events::OnParentalGate.Invoke([&](bool, const Events::Action&) { ++firstCalls; }, [] {});
  // The first opening's callbacks were replaced: only the second sender hears.
  Events::OnParentalGate.Invoke([this](bool correct, const Events::Action&) { answers.push_back(correct); }, [] {});
  gate->inputField->SetText(std::to_string(gate->Result()));
  gate->OnClick();
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(answers, std::vector<bool>{true});
  // Only OpenGate's doNext raises ranNext, so zero shows that the opening before these two was
  // dropped as well.
  EXPECT_EQ(ranNext, 0);
}

TEST_F(PopupsTest, ClosingTheGateWithoutAnAnswerCallsNothing) {
  OpenGate();
  Tap(Centre(gate->panel->FindRecursive("Close")));
  EXPECT_FALSE(gate->IsOpen());
  EXPECT_TRUE(answers.empty());
}

TEST_F(PopupsTest, PopupShowsForSixSecondsAndAnEarlierClosingHidesALaterOne) {
  Events::OnSimplePopup.Invoke("Ops!", "Algo anduvo mal en la conexión...");
  Step();
  EXPECT_TRUE(PopupShown());
  EXPECT_EQ(popup->title->text, "Ops!");
  EXPECT_EQ(popup->field->text, "Algo anduvo mal en la conexión...");
  Step(60 * 4);
  Events::OnSimplePopup.Invoke("Demasiado larga!", "Hay un límite de 25 momentos");
  Step();
  EXPECT_EQ(popup->title->text, "Demasiado larga!");
  // 240 and 125 steps make 365, just past the 360 of six seconds at 60 a second, while the second
  // popup has been up for little more than two.
  Step(60 * 2 + 5);  // the first one's six seconds are up
  EXPECT_FALSE(PopupShown());
}
