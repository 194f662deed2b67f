// The film maker screen as a child uses it: palettes, the edit group, undo and redo, saving.
#include <gtest/gtest.h>

#include <algorithm>

#include <SDL_keycode.h>

#include "app/ui_manager.h"
#include "customization/avatar_button.h"
#include "editor/film_maker_scene.h"
#include "editor/film_maker_ui.h"
#include "editor/inputs_manager.h"
#include "editor/object_final_signal.h"
#include "editor/palettes.h"
#include "editor/so_buttons.h"
#include "editor/stage_history.h"
#include "editor/timeline.h"
#include "engine/ui_button.h"
#include "engine/ui_image.h"
#include "platform/random.h"
#include "film_maker_screen_fixture.h"

using stage_test::EventCount;

namespace {

// Drives the built screen through its real components and checks what reaches the stage, the store
// and the history. SetUp only looks up the parts that the tests share. A palette test opens its
// palette with SetActive, reads the buttons it shows now and calls Clicked on them; the other
// tests raise Events or call the film panel and the history directly. Edits made through the
// AddSceneObject event are recorded after a Step, while changes written straight into an object's
// data need a Commit.
class Screen : public stage_test::FilmMakerScreenTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    ui = UIManager::Instance();
    ASSERT_NE(ui, nullptr);
    film = ui->filmMakerUI;
    history = Eng().FindComponent<StageHistory>(true);
    soButtons = Eng().FindComponent<SOButtons>(true);
    Step();
  }
  UIManager* ui = nullptr;
  FilmMakerUI* film = nullptr;
  StageHistory* history = nullptr;
  SOButtons* soButtons = nullptr;
};

TEST_F(Screen, ANewStoryStartsWithOneKeyframeOnItsBackground) {
  ASSERT_TRUE(store->currentFilmData);
  EXPECT_EQ(store->currentFilmData->name, "Mi historia");
  // A new story has its id from the start. The save test at the end blanks it to make saving fail.
  EXPECT_TRUE(ScenesData::IsDeviceFilmId(store->currentFDataID));
  EXPECT_EQ(store->GetTotalScenes(), 1);
  ASSERT_TRUE(objects->bgData);
  EXPECT_TRUE(objects->bgData->icon);  // the park, shown
  EXPECT_FALSE(film->playButton->interactable);
  EXPECT_FALSE(film->panel->ActiveSelf());  // opened by the film button
}

TEST_F(Screen, TheObjectsPaletteListsThePropsAndEndsWithTheEndSign) {
  ui->objects->SetActive(true);
  const auto buttons = Buttons<ObjectButton>(ui->objects);
  // Props of a switched-off catalogue that nobody owns are not offered.
  const auto offered = std::count_if(items->stickers.begin(), items->stickers.end(),
                                     [](const auto& s) { return s->itemData->isCatalogueActive; });
  // The extra button is the end sign, which comes from `finItem` and not from the stickers: 40
  // offered props would make 41 buttons.
  ASSERT_EQ(buttons.size(), static_cast<size_t>(offered) + 1);
  EXPECT_EQ(buttons.back()->data, items->finItem);
  EXPECT_TRUE(buttons.back()->hasItem);  // the end sign has no item record: free and owned
  for (ObjectButton* b : buttons) EXPECT_TRUE(b->image->sprite) << b->data->itemName;

  // A tap places a copy near the centre; twice gives two records, both numbered by the stage.
  platform::Random::Seed(3);
  ObjectButton* cat = buttons[0];
  ASSERT_EQ(cat->data->itemName, "objects/cat");
  ASSERT_TRUE(cat->hasItem);  // free
  cat->Clicked();
  EXPECT_FALSE(ui->objects->IsOpen());
  // The tap closed the palette, so it is opened again, and its buttons are read again instead of
  // reusing `cat`.
  ui->objects->SetActive(true);
  Buttons<ObjectButton>(ui->objects)[0]->Clicked();
  ASSERT_EQ(objects->Count(), 2u);
  const auto placed = objects->Objects();
  // The stage must hold a copy. With the catalogue's own record, moving one cat would move the
  // next one too.
  EXPECT_NE(placed[0]->data, items->stickers[0]);
  // Each tap draws its own random offset, so a second copy does not hide the first. The fixed seed
  // above makes the two positions the same in every run.
  EXPECT_NE(placed[0]->data->pos, placed[1]->data->pos);
  for (SceneObject* o : placed) {
    EXPECT_LE(std::fabs(o->data->pos.x), 1.0f);
    EXPECT_LE(std::fabs(o->data->pos.y), 1.0f);
  }
  EXPECT_EQ(placed[0]->data->id, 0);
  EXPECT_EQ(placed[1]->data->id, 1);

  // The end sign and a balloon get their own kinds of object.
  ui->objects->SetActive(true);
  Buttons<ObjectButton>(ui->objects).back()->Clicked();
  EXPECT_NE(dynamic_cast<ObjectFinalSignal*>(objects->Objects().back()), nullptr);
}

// Unlike a prop, a character goes on the stage as its preset record and not as a copy, so the same
// one must not be placed twice. The palette enforces this by marking those already there as
// unavailable.
TEST_F(Screen, CharactersOnTheStageAreDisabledInTheirPalette) {
  objects->AddSceneObject(items->avatars[0]);
  objects->AddSceneObject(items->avatars[2]);
  ui->avatars->SetActive(true);
  const auto buttons = Buttons<AvatarButton>(ui->avatars);
  ASSERT_EQ(buttons.size(), items->avatars.size());
  for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->available, i != 0 && i != 2) << i;
  EXPECT_FALSE(buttons[0]->button->interactable);
  // Calling Clicked directly goes past the button's `interactable` flag, so this proves that the
  // handler checks availability itself.
  buttons[0]->Clicked();  // nothing: already there
  EXPECT_EQ(objects->Count(), 2u);
  buttons[1]->Clicked();
  EXPECT_EQ(objects->Count(), 3u);
  EXPECT_EQ(objects->Objects().back()->data, items->avatars[1]);  // the preset record itself
}

TEST_F(Screen, ABackgroundButtonReplacesTheBackground) {
  ui->backgrounds->SetActive(true);
  const auto buttons = Buttons<BGButton>(ui->backgrounds);
  ASSERT_GE(buttons.size(), 2u);
  ASSERT_TRUE(buttons[1]->hasItem);  // the beach is free
  buttons[1]->Clicked();
  // The stage takes the catalogue's own background record, so comparing the pointers is enough.
  EXPECT_EQ(objects->bgData, items->backgrounds[1]);
  EXPECT_FALSE(ui->backgrounds->IsOpen());
}

TEST_F(Screen, ActionsAndExpressionsPlayOnTheEditedAvatar) {
  objects->AddSceneObject(Preset(1));
  Avatar* tomi = AvatarWithId(1);
  ASSERT_NE(tomi, nullptr);
  std::vector<std::pair<int, int>> actions, faces;
  // Both handlers log pairs of avatar id and item id. They hold references to local variables, so
  // they have to be removed before the test returns.
  Events::OnAction.Add(this, "a", [&](int id, const std::shared_ptr<SOActionData>& a) { actions.push_back({id, a->id}); });
  Events::OnExpression.Add(this, "e", [&](int id, const std::shared_ptr<SOExpData>& e) { faces.push_back({id, e->id}); });
  // One palette serves both faces and actions. The type is set before the opening, so that the
  // opening lists the right kind.
  ui->actions->type = UIActions::types::EXPRESSIONS;
  ui->actions->SetActive(true);
  auto buttons = Buttons<ActionButton>(ui->actions);
  ASSERT_EQ(buttons.size(), items->expressions.size());
  for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->data->id, static_cast<int>(i));
  buttons[2]->Clicked();
  EXPECT_EQ(faces, (std::vector<std::pair<int, int>>{{1, 2}}));

  ui->actions->type = UIActions::types::ACTIONS;
  ui->actions->SetActive(true);
  buttons = Buttons<ActionButton>(ui->actions);
  ASSERT_EQ(buttons.size(), items->actions.size());
  // Drops the pair logged by the face click above, so that the final check sees just the faces
  // that the actions bring.
  faces.clear();
  for (ActionButton* b : buttons) {
    auto a = std::static_pointer_cast<SOActionData>(b->data);
    // Gives idle actions face 0 whatever the catalogue holds. The cast shares the record with the
    // button, so the button's own action changes.
    if (a->type == SOActionData::types::IDLE || a->expressionID == 0) a->expressionID = 0;
  }
  buttons[0]->Clicked();  // idle with face 0: face 0
  auto walk = std::static_pointer_cast<SOActionData>(buttons[20]->data);
  walk->expressionID = 0;
  buttons[20]->Clicked();  // another action naming no face: the face stays
  buttons[2]->Clicked();   // cry shows its own face
  Events::OnAction.Remove(this, "a");
  Events::OnExpression.Remove(this, "e");
  EXPECT_EQ(actions, (std::vector<std::pair<int, int>>{{1, 0}, {1, 20}, {1, 2}}));
  // Three actions but two faces: a face id of 0 is sent for an idle action, while for any other it
  // means that no face is named. Action 20 therefore adds no pair.
  EXPECT_EQ(faces, (std::vector<std::pair<int, int>>{{1, 0}, {1, items->actions[2]->expressionID}}));
}

TEST_F(Screen, TheEditGroupShowsWhatFitsTheObjectAndStaysWithIt) {
  objects->AddSceneObject(Preset(0));
  SceneObject* sofi = objects->Objects().back();
  objects->AddSceneObject(Prop(3, 0, "objects/balloon_2"));
  SceneObject* balloon = objects->Objects().back();
  objects->AddSceneObject(Prop(-3, 0));
  SceneObject* cat = objects->Objects().back();
  struct Case {
    SceneObject* object;
    bool edit, avatar;
  };
  for (const Case& c : {Case{sofi, false, true}, Case{balloon, true, false}, Case{cat, false, false}}) {
    // The event carries the object's record, and the group picks its buttons by it: text editing
    // for the balloon, actions and faces for the character, neither for the cat.
    Events::ShowSoButtons.Invoke(100, 100, 0, c.object->data);
    EXPECT_TRUE(soButtons->IsShown());
    EXPECT_EQ(soButtons->edit->ActiveSelf(), c.edit);
    EXPECT_EQ(soButtons->actions->ActiveSelf(), c.avatar);
    EXPECT_EQ(soButtons->expresions->ActiveSelf(), c.avatar);
    EXPECT_FALSE(soButtons->customizer->ActiveSelf());  // no customizer screen here yet
  }
  // Left alone, the group hides by itself; a single frame of 2.1 s is enough to pass its time.
  Step(2.1);
  EXPECT_FALSE(soButtons->IsShown());

  // Shown for the cat; a palette placement meanwhile makes the new prop `selected`.
  Events::ShowSoButtons.Invoke(100, 100, 0, cat->data);
  objects->AddSceneObject(Prop(5, 5, "objects/dog"));
  // Removal goes by the object the group was shown for. If it went by the selection, the dog would
  // disappear instead. Of the four objects placed, the character, the balloon and the dog remain.
  soButtons->Remove();
  Step();
  ASSERT_EQ(objects->Count(), 3u);
  for (SceneObject* o : objects->Objects()) EXPECT_NE(o->data->itemName, "objects/cat");
  EXPECT_EQ(objects->Objects().back()->data->itemName, "objects/dog");
  soButtons->Remove();  // the cat is gone: nothing happens
  soButtons->EditInput();
  EXPECT_EQ(objects->Count(), 3u);
}

TEST_F(Screen, EditsUndoAndRedoWithTheKeysAndTheButtons) {
  // States are compared as serialized keyframe text, which covers all that the keyframe stores and
  // does not depend on object pointers that an undo can replace.
  const std::string start = history->Present().scenes[0].Serialize();
  Events::AddSceneObject.Invoke(Prop(1, 1));  // as a palette places it
  Step();
  SceneObject* cat = objects->Objects().back();
  const std::string placed = history->Present().scenes[0].Serialize();
  cat->data->pos = engine::Vec3(4, 2, 0);  // a drag, as the gesture leaves it
  // The position was written straight into the data, so the history learns of it only through this
  // call.
  history->Commit();
  const std::string moved = history->Present().scenes[0].Serialize();
  film->New();
  Step();
  ASSERT_EQ(store->GetTotalScenes(), 2);
  // One step each for the placement, the drag and the new keyframe.
  ASSERT_EQ(history->UndoCount(), 3u);

  auto key = [&](bool shift) {
    // Press and release fall in separate frames, so each call counts as one fresh Ctrl+Z, or
    // Ctrl+Shift+Z when `shift` is set.
    Eng().GetInput().InjectKey(SDLK_z, true, engine::kModCtrl | (shift ? engine::kModShift : 0));
    Step();
    Eng().GetInput().InjectKey(SDLK_z, false, engine::kModCtrl);
    Step();
  };
  key(false);  // the new keyframe goes
  EXPECT_EQ(store->GetTotalScenes(), 1);
  EXPECT_EQ(ui->filmMakerUI->timeline->MarkerCount(), 1);
  EXPECT_EQ(history->Present().scenes[0].Serialize(), moved);
  key(false);
  EXPECT_EQ(history->Present().scenes[0].Serialize(), placed);
  key(false);
  EXPECT_EQ(history->Present().scenes[0].Serialize(), start);
  EXPECT_EQ(objects->Count(), 0u);
  EXPECT_FALSE(history->Undo());  // nothing more
  key(true);
  key(true);
  EXPECT_EQ(history->Present().scenes[0].Serialize(), moved);
  ASSERT_EQ(objects->Count(), 1u);
  // The first redo brought the prop back at (1, 1), the second moved it to (4, 2). The object is
  // read from the stage again, because the one behind `cat` left it during the undos.
  EXPECT_EQ(objects->Objects()[0]->data->pos, engine::Vec3(4, 2, 0));
  EXPECT_TRUE(history->Redo());
  EXPECT_EQ(store->GetTotalScenes(), 2);
  EXPECT_EQ(store->currentSceneId, 2);
  EXPECT_FALSE(history->CanRedo());
  // A new edit after an undo drops what could be redone.
  EXPECT_TRUE(history->Undo());
  Events::AddSceneObject.Invoke(Prop(-2, 0, "objects/dog"));
  Step();
  EXPECT_FALSE(history->CanRedo());
}

TEST_F(Screen, FiftyStepsAndMoreCanBeUndone) {
  Events::AddSceneObject.Invoke(Prop(0, 0));
  Step();
  SceneObject* cat = objects->Objects().back();
  for (int i = 1; i <= 60; ++i) {
    // Rotate sets the angle and does not add to it, so after step i the angle is i, which makes
    // the value tell which step is shown.
    cat->Rotate(static_cast<float>(i));
    history->Commit();
  }
  for (int i = 0; i < 55; ++i) ASSERT_TRUE(history->Undo()) << i;
  ASSERT_EQ(objects->Count(), 1u);
  // 60 rotations less 55 undone leave the fifth, so the angle is 5. The placement lies below them
  // and is not reached, hence the one object still on the stage.
  EXPECT_EQ(objects->Objects().back()->data->rot, 5.0f);
  for (int i = 0; i < 55; ++i) ASSERT_TRUE(history->Redo()) << i;
  EXPECT_EQ(objects->Objects().back()->data->rot, 60.0f);
}

TEST_F(Screen, UndoWaitsWhilePlaying) {
  film->New();
  Events::AddSceneObject.Invoke(Prop(0, 0));
  Step();
  const size_t steps = history->UndoCount();
  Events::OnTimelinePlay.Invoke(true);
  // A refused undo must also leave the count alone, so the same step can still be undone once
  // playing stops.
  EXPECT_FALSE(history->Undo());
  EXPECT_EQ(history->UndoCount(), steps);
  Events::OnTimelinePlay.Invoke(false);
  EXPECT_TRUE(history->Undo());
}

TEST_F(Screen, ASaveThatCannotBeMadeTellsTheChildAndKeepsTheStage) {
  objects->AddSceneObject(Prop(0, 0));
  Step();
  store->currentFDataID = "";  // an id lost after a restart of the game
  std::string title;
  Events::OnSimplePopup.Add(this, "p", [&](const std::string& t, const std::string&) { title = t; });
  auto* save = Eng().FindRecursive("Save")->GetComponent<engine::Button>();
  ASSERT_NE(save, nullptr);
  // The click goes through the button's own event, so the wiring made by the scene is tested along
  // with the failure.
  save->onClick.Invoke();
  Events::OnSimplePopup.Remove(this, "p");
  EXPECT_EQ(title, "Ops!");
  EXPECT_EQ(objects->Count(), 1u);
}

}  // namespace
