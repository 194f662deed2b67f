// Test fixture: the stage with the film panel, timeline, counter, yes/no panel and history, all
// real components on the headless engine.
#pragma once

#include "editor/film_maker_ui.h"
#include "editor/stage_history.h"
#include "editor/timeline.h"
#include "editor/ui_input_field.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "ui/dialogs.h"
#include "stage_fixture.h"

namespace stage_test {

// Builds the film panel by hand on top of the stage that StageTest provides: SetUp creates the
// parts, links them through their public pointers, gives the store an empty film and runs one
// frame. FilmMakerUI is the hub, which the timeline and the history point back to. A test then
// loads keyframes with Film(), starts playback with Play() and lets time pass with Run().
class FilmMakerTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    engine::Node* ui = Eng().CreateNode("FilmUI");
    panel = ui->CreateChild("Panel");
    film = ui->AddComponent<FilmMakerUI>();
    film->panel = panel;
    auto button = [&](const char* name) { return panel->CreateChild(name)->AddComponent<engine::Button>(); };
    film->nextButton = button("Next");
    film->prevButton = button("Prev");
    film->deleteButton = button("Delete");
    film->playButton = button("Play");
    play = film->playButton->GetNode()->AddComponent<PlayButton>();
    counter = panel->CreateChild("Counter")->AddComponent<TimelineInSceneUI>();
    counter->field = counter->GetNode()->AddComponent<engine::Text>();
    film->timelineInSceneUI = counter;
    // Clock and dial hear the film while the panel is hidden: they live beside it.
    timeline = ui->AddComponent<Timeline>();
    timeline->filmMakerUI = film;
    timeline->container = panel->CreateChild("Markers");
    // A factory for markers: it returns a bare node carrying a KeyFrameUI, created under the
    // parent it is given.
    timeline->keyframe = [](engine::Engine& e, engine::Node* parent) {
      engine::Node* n = e.CreateNode("Marker", parent);
      n->AddComponent<KeyFrameUI>();
      return n;
    };
    timeline->keyFrameMarker = panel->CreateChild("Playhead")->AddComponent<KeyframeMarker>();
    film->timeline = timeline;
    speed = ui->CreateChild("Speed")->AddComponent<SpeedButton>();
    speed->signal = panel->CreateChild("Needle");
    history = ui->AddComponent<StageHistory>();
    history->filmMakerUI = film;
    film->onChanged = [this] { history->Commit(); };
    engine::Node* overlay = Eng().CreateNode("Overlay");
    overlay->AddComponent<engine::Canvas>();
    confirm = overlay->AddComponent<UIConfirmationSignal>();
    confirm->panel = ui::MakeYesNoPanel(overlay);
    text = overlay->AddComponent<UIInputField>();
    text->panel = ui::MakeTextPanel(overlay);
    // The store gets a film, marked as loaded, before the first frame runs, so the components
    // never step without one.
    store->currentFilmData = std::make_shared<ScenesData::FilmData>();
    store->loadedDone = true;
    Step();
  }

  // A film of keyframes as texts, with the timeline and the stage showing keyframe `active`.
  void Film(const std::vector<std::string>& texts, int active = 1) {
    // The old objects and markers go before the stage is filled from the store. The history is
    // cleared after the loading, so a test starts with nothing to undo.
    SetFilm(texts, active);
    objects->ResetScene();
    timeline->Reset();
    store->AddSceneObjectsToScene(true);
    timeline->JumpTo(active);
    film->SetButtons();
    history->Clear();
    Step();
  }

  void Play() {
    play->OnClick();
    // A frame of zero length: the click is processed without the film's time moving on.
    Step(0.0);
  }

  // Runs frames of 1/60 s for `seconds`.
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, since the cast cuts off: 0.99 s gives 59.4 + 0.5 and
    // so 59 frames.
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) Step();
  }

  engine::Node* panel = nullptr;
  FilmMakerUI* film = nullptr;
  PlayButton* play = nullptr;
  TimelineInSceneUI* counter = nullptr;
  Timeline* timeline = nullptr;
  SpeedButton* speed = nullptr;
  StageHistory* history = nullptr;
  UIConfirmationSignal* confirm = nullptr;
  UIInputField* text = nullptr;
};

// Keyframe lines as the stage writes them.
inline const std::string kCat = "0|1|0|0|0|1|False|o|objects/cat";
inline const std::string kDog = "1|-4|0|0|0|1|False|o|objects/dog";
// `x` fills the second field, the horizontal position. The look after `a|` starts with character
// 0, action 0 and the girl's body, and ends with expression 0.
inline std::string Sofi(float x) {
  return "0|" + SceneData::FormatFloat(x) + "|0|0|0|1|False|a|0*0*g*hair:1:3*dress:1:0*pants:3:1*shoe:1:0*eyes:1:4*skinbasic:1:1*ex_0*";
}

}  // namespace stage_test
