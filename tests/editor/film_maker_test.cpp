/*
 * Drives the film maker through its buttons, events and simulated seconds, then reads the outcome
 * from the stored keyframes, the stage, the timeline and the counter. Playback tests load a film,
 * set the speed, start playing and let time run, in that order, because a speed change during
 * playback stops it. The stage and the stored keyframes are separate states: an edit on the stage
 * reaches its keyframe when that keyframe is saved or left. A second fixture covers the text
 * panel, which cleans a typed text and hands it to the balloon or the caller it was opened for.
 */
#include <gtest/gtest.h>

#include "editor/object_signal.h"
#include "editor/scene_data_stage.h"
#include "film_maker_fixture.h"
#include "playback/movement_manager.h"

using stage_test::EventCount;
using stage_test::kCat;
using stage_test::kDog;
using stage_test::Sofi;

namespace {

class FilmMaker : public stage_test::FilmMakerTest {
 protected:
  // The number before '#' is the background id, so these n keyframes share background 0 and differ
  // in nothing.
  std::vector<std::string> Keyframes(int n, const std::string& lines = "") {
    return std::vector<std::string>(static_cast<size_t>(n), "0#" + lines);
  }
  // A walk exists as a component on the avatar's node for as long as it runs, so its presence is
  // the test. With no avatar of id 0 on the stage the answer is false.
  bool Walking() {
    Avatar* a = AvatarWithId(0);
    return a && a->GetNode()->GetComponent<CharacterWalk>() != nullptr;
  }
};

// Each check sits 0.05 s before or after a keyframe boundary. At speed 0 the clock reads 1.95,
// 2.05, 4.05, 5.95 and 6.05 s, which gives keyframes 1, 2 and 3, then still playing, then stopped.
TEST_F(FilmMaker, AFilmOfThreeKeyframesPlaysForItsLengthAtEverySpeed) {
  struct Case {
    int speed;
    double seconds;  // per keyframe
  };
  for (const Case& c : {Case{0, 2.0}, Case{-2, 4.0}, Case{1, 1.0}, Case{2, 0.5}}) {
    SCOPED_TRACE(c.speed);
    Film(Keyframes(3));
    Events::ChangeSpeed.Invoke(c.speed);
    // Made anew for each speed and before playback starts, so its count is of this run alone.
    EventCount over(Events::OnMovieOver);
    Play();
    ASSERT_EQ(film->state, FilmMakerUI::states::PLAYING);
    Run(c.seconds - 0.05);
    EXPECT_EQ(store->currentSceneId, 1);
    Run(0.1);
    EXPECT_EQ(store->currentSceneId, 2);
    Run(c.seconds);
    EXPECT_EQ(store->currentSceneId, 3);
    EXPECT_EQ(over.count, 0);
    Run(c.seconds - 0.1);
    EXPECT_EQ(film->state, FilmMakerUI::states::PLAYING);
    Run(0.1);
    EXPECT_EQ(film->state, FilmMakerUI::states::STOPPED);
    EXPECT_EQ(over.count, 1);
    EXPECT_EQ(timeline->PlayheadX(), 407.0f);
    // The film ended by itself, so the play button has to switch off without a click.
    EXPECT_FALSE(play->isOn);
  }
}

// Every frame here lasts six keyframes' worth of time. Playback moves on by at most one keyframe
// per frame, whatever time has piled up.
TEST_F(FilmMaker, AStallNeverSkipsAKeyframeNorEndsTheFilmEarly) {
  Film(Keyframes(3));
  Events::ChangeSpeed.Invoke(2);  // 0.5 s per keyframe
  Play();
  std::vector<int> shown;
  // The bound of 8 ends the loop if the film never stops; six frames are expected.
  for (int i = 0; i < 8 && film->state == FilmMakerUI::states::PLAYING; ++i) {
    Step(3.0);  // a window dragged for seconds
    shown.push_back(store->currentSceneId);
  }
  // The sixth frame is the one that stops the film, so its keyframe is still recorded before the
  // loop condition fails.
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 3, 3, 3}));
}

// The counter reads active/total (left), where left is the limit of 25 less the total: one
// keyframe leaves 24, five leave 20.
TEST_F(FilmMaker, CounterAndButtonsFollowTheFilm) {
  Film(Keyframes(1));
  EXPECT_EQ(counter->field->text, "1/1 (24)");
  EXPECT_FALSE(film->prevButton->interactable);
  EXPECT_FALSE(film->nextButton->interactable);
  EXPECT_FALSE(film->deleteButton->interactable);
  EXPECT_FALSE(film->playButton->interactable);  // nothing to play with one keyframe
  // Init puts the active number back to 0 but still counts the keyframes in the store.
  counter->Init();
  EXPECT_EQ(counter->field->text, "0/1 (24)");
  EXPECT_EQ(TimelineInSceneUI::CounterText(3, 5, 25), "3/5 (20)");

  // Keyframe 2 of 4 is active, so the new one becomes number 3 and the old 3 and 4 move up.
  Film(Keyframes(4), 2);
  film->New();
  EXPECT_EQ(store->GetTotalScenes(), 5);
  EXPECT_EQ(store->currentSceneId, 3);
  EXPECT_EQ(counter->field->text, "3/5 (20)");
  EXPECT_EQ(timeline->MarkerCount(), 5);
  EXPECT_TRUE(film->playButton->interactable);
  EXPECT_TRUE(film->prevButton->interactable);
  EXPECT_TRUE(film->deleteButton->interactable);
}

TEST_F(FilmMaker, ANewKeyframeFollowsTheActiveOneAndStartsAsWhatTheStageShows) {
  // Four different backgrounds make each keyframe recognisable after the insertion shifts them.
  Film({"1#" + kCat, "2#" + kDog, "3#", "4#"}, 2);
  ASSERT_EQ(objects->Count(), 1u);
  film->New();
  Step();
  EXPECT_EQ(objects->Count(), 1u);  // the stage is not changed
  film->Next();  // the stage is written into keyframe 3 on the way
  EXPECT_EQ(store->scenes[2].Serialize(), "2#" + kDog);
  // Index 3 is the fourth keyframe: it holds background 3, so the former third was pushed back and
  // not overwritten.
  EXPECT_EQ(store->scenes[3].bgID, 3);
}

TEST_F(FilmMaker, TheLimitOfKeyframesIsShownAndNothingIsAdded) {
  Film(Keyframes(25));
  std::string title, text;
  // The handler writes to two locals of this test, so it must be removed, with the same owner and
  // key, before they go out of scope.
  Events::OnSimplePopup.Add(this, "popup", [&](const std::string& t, const std::string& b) {
    title = t;
    text = b;
  });
  film->New();
  Events::OnSimplePopup.Remove(this, "popup");
  EXPECT_EQ(title, "Demasiado larga!");
  EXPECT_EQ(text, "Hay un límite de 25 momentos");
  EXPECT_EQ(store->GetTotalScenes(), 25);
  EXPECT_EQ(timeline->MarkerCount(), 25);
}

// Keyframes 2 and 3 share the dog. If only the lines that differ were placed after the deletion,
// the dog would be missing, hence the check for both objects.
TEST_F(FilmMaker, DeletingAsksThenShowsTheKeyframeBeforeInFull) {
  const std::vector<std::string> five = {"1#" + kCat, "2#" + kCat + "&" + kDog, "3#" + kDog, "4#", "5#"};
  Film(five, 3);
  film->Delete();
  ASSERT_TRUE(confirm->IsOpen());
  EXPECT_EQ(confirm->Question(), "¿Realmente querés borrar este momento?");
  // Cancelling must leave the film untouched, and the question can then be asked again.
  confirm->Clicked_Cancel();
  EXPECT_EQ(store->GetTotalScenes(), 5);

  film->Delete();
  confirm->Clicked_OK();
  Step();
  EXPECT_EQ(store->GetTotalScenes(), 4);
  EXPECT_EQ(store->currentSceneId, 2);
  EXPECT_EQ(objects->Count(), 2u);  // every object of keyframe 2
  EXPECT_EQ(objects->bgData->id, 2);
  EXPECT_EQ(timeline->MarkerCount(), 4);
  EXPECT_EQ(counter->field->text, "2/4 (21)");

  // The first keyframe has none before it, so number 1 stays active and the one that follows takes
  // its place.
  Film(five, 1);
  film->Delete();
  confirm->Clicked_OK();
  EXPECT_EQ(store->currentSceneId, 1);
  EXPECT_EQ(store->scenes[0].bgID, 2);  // the former keyframe 2
  EXPECT_EQ(objects->Count(), 2u);
}

// Five clicks go once round the dial: after 2 it wraps to -2 and climbs back to 0.
TEST_F(FilmMaker, TheSpeedDialCyclesAndPointsItsNeedle) {
  speed->ChangeSpeed(0);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    speed->Clicked(1);
    seen.push_back(speed->speed);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, -2, -1, 0}));
  // One click from the top wraps to the slowest speed, and dial, needle, film record and timeline
  // must all follow. The 4 s per keyframe are those of speed -2 in the playback test.
  speed->ChangeSpeed(2);
  speed->Clicked(1);
  EXPECT_EQ(speed->speed, -2);
  EXPECT_EQ(speed->signal->LocalRotation(), 60.0f);
  EXPECT_EQ(store->currentFilmData->speed, -2);  // the film keeps it
  EXPECT_EQ(timeline->keyframe_duration, 4.0f);
}

TEST_F(FilmMaker, ChangingTheSpeedWhilePlayingStops) {
  Film(Keyframes(3));
  Play();
  speed->Clicked(1);
  EXPECT_EQ(film->state, FilmMakerUI::states::STOPPED);
}

// At 2 s per keyframe the walk starts after two thirds, at 1.33 s, so it is absent at 1.30 and
// present at 1.35. It covers the 8 units from -6 to 2 in the remaining 0.67 s, about 12 units a
// second: at 1.95 s that is -6 + 12 * 0.62, or 1.4.
TEST_F(FilmMaker, AvatarsWalkOverTheLastThirdOfAKeyframeOnTheSameBackground) {
  Film({"1#" + Sofi(-6), "1#" + Sofi(2), "2#" + Sofi(-2)});
  Play();
  Run(1.30);
  EXPECT_FALSE(Walking());
  Run(0.05);
  ASSERT_TRUE(Walking());
  const float start = AvatarWithId(0)->GetNode()->LocalPosition().x;
  EXPECT_NEAR(start, -6.0f, 0.5f);
  Run(0.6);  // nearly there as the next keyframe replaces it
  EXPECT_NEAR(AvatarWithId(0)->GetNode()->LocalPosition().x, 1.4f, 0.3f);
  Run(0.1);
  EXPECT_EQ(store->currentSceneId, 2);
  // The clock is now at 3.55 s, past the 3.33 s at which a walk out of keyframe 2 would have
  // begun.
  Run(1.5);  // keyframe 3 has another background: nobody walks
  EXPECT_FALSE(Walking());
  Run(0.5);
  EXPECT_EQ(store->currentSceneId, 3);
  EXPECT_EQ(AvatarWithId(0)->GetNode()->LocalPosition().x, -2.0f);
}

// Covers both moments to stop: before the walk is due at 1.33 s, and while it is running.
TEST_F(FilmMaker, StoppingCancelsTheWalkAndEndsRunningOnes) {
  Film({"1#" + Sofi(-6), "1#" + Sofi(2)});
  Play();
  Run(1.0);
  play->OnClick();  // stop 1 s into the keyframe
  // Runs past the moment the walk was due; a walk left scheduled would show up here.
  Run(1.0);
  EXPECT_FALSE(Walking());

  Play();
  Run(1.5);
  ASSERT_TRUE(Walking());
  play->OnClick();  // stop during the walk: back to the record's place
  Step();
  EXPECT_FALSE(Walking());
  EXPECT_EQ(AvatarWithId(0)->GetNode()->LocalPosition().x, -6.0f);
}

TEST_F(FilmMaker, AWalkBelongsToThePlaybackThatScheduledIt) {
  Film({"1#" + Sofi(-6), "1#" + Sofi(2)});
  Play();
  Run(1.0);
  play->OnClick();
  Play();  // replayed within two thirds of a keyframe
  Run(0.5);  // the first playback's walk was due now
  EXPECT_FALSE(Walking());
  Run(0.85);
  EXPECT_TRUE(Walking());  // this playback's own, on time
}

TEST_F(FilmMaker, TheCatalogueArrivingLeavesAShownFilmAsItIs) {
  Film({"1#" + kCat + "&" + Sofi(-6)});
  // The pointers serve as identity: a stage that was cleared and filled again would hold other
  // objects and would lose the unsaved move.
  SceneObject* cat = objects->Objects()[0];
  cat->data->pos = engine::Vec3(3, 3, 0);  // moved, not yet written back
  Avatar* sofi = AvatarWithId(0);
  Events::AllLoaded.Invoke();
  Step();
  ASSERT_EQ(objects->Count(), 2u);
  EXPECT_EQ(objects->Objects()[0], cat);
  EXPECT_EQ(AvatarWithId(0), sofi);

  objects->ResetScene();  // an empty stage gets the active keyframe in full
  Events::AllLoaded.Invoke();
  EXPECT_EQ(objects->Count(), 2u);

  objects->ResetScene();
  store->loadedDone = false;  // still loading: nothing yet
  Events::AllLoaded.Invoke();
  EXPECT_EQ(objects->Count(), 0u);
  store->loadedDone = true;
  // The active keyframe number is not reset here, so the handler has to check it against the empty
  // list.
  store->scenes.clear();  // no keyframes: nothing, and nothing read past the end
  Events::AllLoaded.Invoke();
  EXPECT_EQ(objects->Count(), 0u);
}

// One question is open at a time, and a new one replaces both the text and the handler.
TEST_F(FilmMaker, ANewQuestionDropsTheOldHandlerUncalled) {
  int first = 0, second = 0;
  Events::OnConfirmationSignal.Invoke("¿Uno?", [&](bool) { ++first; });
  // The sum tells the outcomes apart: 1 is a single yes, 10 a single no, 2 a yes delivered twice.
  Events::OnConfirmationSignal.Invoke("¿Dos?", [&](bool yes) { second += yes ? 1 : 10; });
  EXPECT_EQ(confirm->Question(), "¿Dos?");
  confirm->Clicked_OK();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_FALSE(confirm->IsOpen());
  confirm->Clicked_OK();  // answered already: nothing is called again
  EXPECT_EQ(second, 1);
}

}  // namespace

namespace {

// Works on balloons placed on the real stage, with the panel opened by the same events the
// application raises.
class TextPanelTest : public stage_test::FilmMakerTest {
 protected:
  // The text goes into the record before the object is made from it. The result is null if the
  // stage built something other than an ObjectSignal, so callers check it or rely on the picture's
  // name.
  ObjectSignal* Balloon(const std::string& said = "") {
    auto b = Prop(0, 2, "objects/balloon_1");
    b->customizationSerialized = said;
    objects->AddSceneObject(b);
    Step();
    return dynamic_cast<ObjectSignal*>(objects->Objects().back());
  }
  void Type(const std::string& s) { text->panel->field->SetText(s); }
};

// Each separator becomes one space, because in a keyframe '&' parts the lines, '|' the fields and
// '*' the text from the picture's name. A text that kept them would be cut up on reading.
TEST_F(TextPanelTest, BalloonTextsLoseTheStoredFormatsSeparators) {
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused, the panel stays open
  };
  // A lone "|" is accepted as a single space, while an empty text is refused.
  const Case cases[] = {
      {"a|b#c/d\"e", "a b c d e"}, {"|", " "}, {"", nullptr}, {"uno&dos*tres", "uno dos tres"}, {"¡Hola!", "¡Hola!"}};
  ObjectSignal* balloon = Balloon();
  ASSERT_NE(balloon, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Events::OnInputField.Invoke(balloon);
    ASSERT_TRUE(text->IsOpen());
    Type(c.typed);
    std::vector<UiSfxType> sounds;
    // Listens during Done alone, so sounds from opening the panel are not counted, and lets go
    // before the vector ends with this pass.
    Events::OnUiSfx.Add(this, "sfx", [&](UiSfxType t) { sounds.push_back(t); });
    text->Done();
    Events::OnUiSfx.Remove(this, "sfx");
    if (!c.stored) {
      EXPECT_TRUE(text->IsOpen());
      EXPECT_EQ(sounds, std::vector<UiSfxType>{UiSfxType::WRONG});
      // The refused panel is still open, so it is closed here for the next case to open it afresh.
      text->Cancel();
      continue;
    }
    EXPECT_FALSE(text->IsOpen());
    EXPECT_EQ(balloon->data->customizationSerialized, c.stored);
  }
  // What is stored reads back from the keyframe as the same text.
  Events::OnSaveScene.Invoke();
  SceneData reread;
  ASSERT_TRUE(reread.Deserialize(store->scenes[0].Serialize()));
  EXPECT_EQ(reread.all->size(), 1u);
  // The last case left "¡Hola!" on the balloon; in the line it follows the picture's name and a
  // '*'.
  EXPECT_NE(reread.all->at(0).find("objects/balloon_1*¡Hola!"), std::string::npos);
}

// Opening for a balloon without text does not clear the field, so "Hola" from the cancelled panel
// is still there. Done then writes to the balloon the panel was opened for, and the first one
// keeps its own text.
TEST_F(TextPanelTest, ABalloonWithoutTextOpensWithWhatTheFieldHeldLast) {
  ObjectSignal* said = Balloon("Hola");
  Events::OnInputField.Invoke(said);
  EXPECT_EQ(text->panel->GetText(), "Hola");
  text->Cancel();
  ObjectSignal* quiet = Balloon();
  Events::OnInputField.Invoke(quiet);
  EXPECT_EQ(text->panel->GetText(), "Hola");
  Type("Chau");
  text->Done();
  EXPECT_EQ(quiet->data->customizationSerialized, "Chau");
  EXPECT_EQ(said->data->customizationSerialized, "Hola");
}

TEST_F(TextPanelTest, AskedTextsGoToTheCallerAndCancellingForgetsIt) {
  std::vector<std::string> got;
  Events::OnInputFieldAction.Invoke("Nombre de la historia", "", [&](const std::string& s) { got.push_back(s); });
  Type("Mi #1");
  text->Done();
  // Two spaces: the typed one, and the one that stands in for '#'. Asked texts are cleaned like
  // balloon texts.
  EXPECT_EQ(got, std::vector<std::string>{"Mi  1"});
  Events::OnInputFieldAction.Invoke("Nombre", "x", [&](const std::string& s) { got.push_back(s); });
  text->Cancel();
  EXPECT_EQ(got.size(), 1u);
  Events::OnInputFieldAction.Invoke("Nombre", "x", [&](const std::string& s) { got.push_back(s); });
  // Closing this way counts as cancelling: the caller's function is not run.
  Events::ChangeMainState.Invoke(Data::MainMenuStates::NONE);  // any menu change closes it
  EXPECT_FALSE(text->IsOpen());
  EXPECT_EQ(got.size(), 1u);
}

}  // namespace
