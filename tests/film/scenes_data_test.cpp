/*
 * Runs the film store against a real settings database and data folder, and checks both the
 * objects in memory and the exact text left on disk. A typical test builds a film with MakeFilm,
 * saves it, calls Reopen to drop all in-memory state, then loads the film by id and finishes with
 * InitLoadedFilm. The fixture's films pointer is shared by the tests' steps and is replaced on
 * each reopening, so film objects have to be fetched again afterwards. Event handlers capture
 * locals by reference and are therefore removed before their test ends.
 */
#include "film/scenes_data.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "app/events.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "platform/random.h"
#include "platform/settings_store.h"
#include "../platform/temp_dir.h"

namespace {

// A real settings store and data folder in a temporary folder, reopened as a new run would.
class FilmStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override {
    // The engine goes first because its ScenesData component holds a raw pointer to the store.
    engine.reset();
    store.reset();
  }

  void Open() {
    store = std::make_unique<platform::SettingsStore>(dir.path() / "settings.db");
    engine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    // The engine owns the component; films only borrows it and dangles from engine.reset() until
    // this line assigns it again.
    films = engine->CreateNode("app")->AddComponent<ScenesData>();
    films->store = store.get();
    films->dataFolder = dir.path() / "data";
    films->defaultThemeId = "default-theme";
    // Store, folder and theme are set before the first frame runs. Tests read userFilmsData
    // straight after Open, so this single step has to be enough to have the index read.
    engine->Step(0.016);
  }
  void Reopen() {
    engine.reset();
    store.reset();
    Open();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->Step(0.016);
  }

  // A new film of `frames` keyframes, background i and one prop line each, with a thumbnail.
  std::string MakeFilm(const std::string& name, int frames, const std::string& prop = "objects/cat") {
    EXPECT_TRUE(films->StartNewStory(name));
    films->scenes.clear();
    for (int i = 0; i < frames; ++i) {
      SceneData k;
      k.bgID = i;
      // Init has to come before the push_back below, which dereferences the optional line list: a
      // keyframe without Init may have none.
      k.Init();
      // The first field repeats the keyframe number, so each keyframe's text is distinct: keyframe
      // 1 gets "1|0.5|1|0|0|1|False|o|objects/cat".
      k.all->push_back(std::to_string(i) + "|0.5|1|0|0|1|False|o|" + prop);
      films->scenes.push_back(k);
    }
    // currentSceneId counts from 1 while scenes counts from 0, so this points at the last
    // keyframe: 3 for a film of three.
    films->currentSceneId = frames;
    // The width of 4 is what the round-trip test looks for once the thumbnail has been read back
    // from disk.
    films->currentFilmData->thumb = engine::Texture::FromImage(engine::Image(4, 3, {200, 10, 10, 255}));
    return films->currentFDataID;
  }
  std::filesystem::path Thumb(const std::string& id) const {
    return dir.path() / "data" / "Thumbs" / ("movie_thumb_" + id + ".png");
  }

  // Declared first so that it is destroyed last, after the store that keeps its database file
  // inside this folder.
  platform_test::TempDir dir;
  std::unique_ptr<platform::SettingsStore> store;
  std::unique_ptr<engine::Engine> engine;
  ScenesData* films = nullptr;
};

}  // namespace

// Accepted ids are 0 to 999 in plain decimal, without sign, space or leading zero. The id becomes
// part of the thumbnail's file name, so path characters must not get through.
TEST(ScenesDataIds, OnlyWhatTheAppWrites) {
  const struct {
    const char* id;
    bool ok;
  } cases[] = {{"0", true},    {"7", true},    {"412", true},  {"999", true},   {"1000", false}, {"-1", false},
               {"007", false}, {"", false},    {"../x", false}, {"1/2", false}, {"12a", false},  {" 1", false}};
  for (const auto& c : cases) EXPECT_EQ(ScenesData::IsDeviceFilmId(c.id), c.ok) << c.id;
}

TEST_F(FilmStoreTest, KeyframePointer) {
  // At start: one keyframe with an empty list, counted from 1.
  ASSERT_EQ(films->GetTotalScenes(), 1);
  EXPECT_EQ(films->currentSceneId, 1);
  ASSERT_TRUE(films->GetActiveScene());
  EXPECT_TRUE(films->GetActiveScene()->all.has_value());
  EXPECT_FALSE(films->GetNextActiveScene());
  films->scenes[0].bgID = 4;
  // Adding a keyframe also moves the current pointer onto it.
  films->AddNewScene(2);
  EXPECT_EQ(films->currentSceneId, 2);
  EXPECT_FALSE(films->GetActiveScene()->all.has_value());  // no line list until captured
  EXPECT_EQ(films->GetBackground(1), 4);
  // Background numbers are asked for by keyframe position from 1: a fresh keyframe answers 0, and
  // a position past the end answers -1 instead of failing.
  EXPECT_EQ(films->GetBackground(2), 0);
  EXPECT_EQ(films->GetBackground(3), -1);
  films->currentSceneId = 1;
  ASSERT_TRUE(films->GetNextActiveScene());
  films->RemoveScene(1);
  EXPECT_EQ(films->GetTotalScenes(), 1);
  // Removing position 1 shifts the rest down, so the answer is now the second keyframe's 0, no
  // longer the 4 set above.
  EXPECT_EQ(films->GetBackground(1), 0);
  // A restart leaves two keyframes, where only the second has a line list, and clears the film id.
  films->RestartGame();
  ASSERT_EQ(films->GetTotalScenes(), 2);
  EXPECT_FALSE(films->scenes[0].all.has_value());
  EXPECT_TRUE(films->scenes[1].all.has_value());
  EXPECT_EQ(films->currentFDataID, "");
}

TEST_F(FilmStoreTest, SaveListLoadRetitleDeleteRoundTrip) {
  int iconUpdates = 0;
  Events::OnUpdateFilmIcon.Add(this, "icons", [&] { ++iconUpdates; });
  const std::string a = MakeFilm("La playa", 3);
  ASSERT_TRUE(films->SaveFilm());
  // Stored keys count keyframes from 0, so a film of three uses 0 to 2. The value is the
  // background, a '#', then the prop line.
  EXPECT_EQ(store->GetString(ScenesData::KeyframeKey(a, 0)), "0#0|0.5|1|0|0|1|False|o|objects/cat");
  EXPECT_TRUE(store->HasKey(ScenesData::KeyframeKey(a, 2)));
  EXPECT_FALSE(store->HasKey(ScenesData::KeyframeKey(a, 3)));
  // An index record is id, speed, name and keyframe count joined by '#' and closed by '|'.
  EXPECT_EQ(store->GetString("Films_ids"), a + "#0#La playa#3|");
  EXPECT_TRUE(std::filesystem::exists(Thumb(a)));
  EXPECT_EQ(iconUpdates, 1);

  const std::string b = MakeFilm("Mi perro", 2);
  films->currentFilmData->speed = -1;
  films->currentSceneId = 1;  // keyframe 1, but no stage asked for a capture: written at once
  ASSERT_TRUE(films->SaveFilm());
  EXPECT_EQ(store->GetString("Films_ids"), a + "#0#La playa#3|" + b + "#-1#Mi perro#2|");
  EXPECT_TRUE(std::filesystem::exists(Thumb(b)));
  EXPECT_EQ(iconUpdates, 2);
  Events::OnUpdateFilmIcon.Remove(this, "icons");
  // A new film nobody filed under a challenge belongs to the default theme: indexed, unshared.
  EXPECT_EQ(films->userFilmsData[1]->themeId, "default-theme");
  // The film has a theme id, but the default theme does not count as sharing.
  EXPECT_FALSE(films->IsStoryShared(b));

  Reopen();
  ASSERT_EQ(films->userFilmsData.size(), 2u);
  EXPECT_EQ(films->userFilmsData[0]->name, "La playa");
  EXPECT_EQ(films->userFilmsData[1]->speed, -1);
  ASSERT_TRUE(films->userFilmsData[0]->thumb);
  EXPECT_EQ(films->userFilmsData[0]->thumb->Width(), 4);
  EXPECT_TRUE(films->userFilmsData[0]->IsMyStory());

  films->LoadUserFilm(a);
  // Loading completes inside the call: no frame is stepped between LoadUserFilm and this check.
  ASSERT_TRUE(films->loadedDone);
  ASSERT_EQ(films->GetTotalScenes(), 3);
  EXPECT_EQ(films->scenes[2].bgID, 2);
  EXPECT_EQ(*films->scenes[1].all, std::vector<std::string>{"1|0.5|1|0|0|1|False|o|objects/cat"});
  int loaded = 0;
  Events::OnLoadFilm.Add(this, "loaded", [&] { ++loaded; });
  films->InitLoadedFilm();
  Events::OnLoadFilm.Remove(this, "loaded");
  EXPECT_EQ(loaded, 1);

  // Retitled and saved again: the same record, in place.
  films->UpdateCurrentName("La playa grande");
  films->currentSceneId = 2;
  ASSERT_TRUE(films->SaveFilm());
  EXPECT_EQ(store->GetString("Films_ids"), a + "#0#La playa grande#3|" + b + "#-1#Mi perro#2|");
  EXPECT_EQ(films->userFilmsData.size(), 2u);
  // Compares pointers: after saving, the open film and the list entry are one object, so an edit
  // to either shows in both.
  EXPECT_EQ(films->currentFilmData, films->userFilmsData[0]);

  std::vector<Data::MainMenuStates> states;
  Events::ChangeMainState.Add(this, "state", [&](Data::MainMenuStates s) { states.push_back(s); });
  // Deleting acts on the open film. It takes out that film's index record and keyframe keys,
  // closes it and asks for the MY_SOTIRES menu, and leaves the other film's record untouched.
  films->DeleteLocalFilm();
  EXPECT_EQ(store->GetString("Films_ids"), b + "#-1#Mi perro#2|");
  EXPECT_FALSE(store->HasKey(ScenesData::KeyframeKey(a, 0)));
  EXPECT_FALSE(films->currentFilmData);
  films->LoadUserFilm(b);
  films->DeleteLocalFilm();
  Events::ChangeMainState.Remove(this, "state");
  // Once the last film is gone the index key itself is removed, not stored as empty text.
  EXPECT_FALSE(store->HasKey("Films_ids"));
  EXPECT_TRUE(films->userFilmsData.empty());
  EXPECT_EQ(states, (std::vector<Data::MainMenuStates>{Data::MainMenuStates::MY_SOTIRES, Data::MainMenuStates::MY_SOTIRES}));
}

// The index is empty here, so id 55 matches no record. The load must not leave a half-open film or
// report itself done.
TEST_F(FilmStoreTest, LoadingAnUnknownIdLeavesNoFilm) {
  films->LoadUserFilm("55");
  EXPECT_FALSE(films->currentFilmData);
  EXPECT_FALSE(films->loadedDone);
}

// Of the ten records below, only ids 5 and 11 are usable; for the repeated id 5 a single entry
// remains.
TEST_F(FilmStoreTest, UnreadableIndexRecordsAreSkippedAndTheStoredTextKept) {
  const std::string index =
      "5#0#Buena#1|"
      "../../etc#0#Ruta#1|"     // id that could leave the Thumbs folder
      "1000#0#Grande#1|"        // outside 0..999
      "007#0#Ceros#1|"          // not how the app writes ids
      "8#x#Rota#1|"             // speed not a number
      "9#0#Corta|"              // too few fields
      "10#0#Enorme#2000000000|" // impossible keyframe count
      "5#0#Otra vez#1|"         // second record for one id
      "|"                       // empty record
      "11#1#Tambien#2|";
  store->SetString("Films_ids", index);
  // Film 11 gets no keyframe at all and is still listed, so a listing does not depend on stored
  // keyframes.
  store->SetString("FilmId_5_0", "3#");
  Reopen();
  ASSERT_EQ(films->userFilmsData.size(), 2u);
  EXPECT_EQ(films->userFilmsData[0]->id, "5");
  EXPECT_EQ(films->userFilmsData[1]->id, "11");
  // Reading must not write a tidied index back, or the records that could not be read would be
  // lost.
  EXPECT_EQ(store->GetString("Films_ids"), index);
}

TEST_F(FilmStoreTest, MissingOrCorruptKeyframesAreSkippedWithoutHangingTheLoad) {
  store->SetString("Films_ids", "4#0#Rota#4|");
  store->SetString("FilmId_4_0", "2#0|0|0|0|0|1|False|o|objects/cat");
  store->SetString("FilmId_4_1", "dos#basura");
  // FilmId_4_2 missing
  store->SetString("FilmId_4_3", "7#");
  // The list of films is built on opening, so text put straight into the store needs a reopening
  // to be seen.
  Reopen();
  films->LoadUserFilm("4");
  ASSERT_TRUE(films->loadedDone);
  // Four keyframes are declared and two can be read. They close up without gaps, so stored
  // keyframe 3 becomes scenes[1].
  ASSERT_EQ(films->GetTotalScenes(), 2);
  EXPECT_EQ(films->scenes[0].bgID, 2);
  EXPECT_EQ(films->scenes[1].bgID, 7);
  int loaded = 0;
  Events::OnLoadFilm.Add(this, "loaded", [&] { ++loaded; });
  films->InitLoadedFilm();
  Events::OnLoadFilm.Remove(this, "loaded");
  EXPECT_EQ(loaded, 1);  // at once, not a retry every second for ever
  // The damaged text stays in the store after the load.
  EXPECT_EQ(store->GetString("FilmId_4_1"), "dos#basura");

  // Nothing readable at all: one empty keyframe to edit.
  store->SetString("Films_ids", "6#0#Nada#2|");
  Reopen();
  films->LoadUserFilm("6");
  ASSERT_EQ(films->GetTotalScenes(), 1);
  EXPECT_TRUE(films->scenes[0].all->empty());

  // A count of 0, which the store accepts and writes: it opens with one empty keyframe.
  store->SetString("Films_ids", "36#0#x#0|");
  Reopen();
  films->LoadUserFilm("36");
  ASSERT_EQ(films->GetTotalScenes(), 1);
  loaded = 0;
  Events::OnLoadFilm.Add(this, "loaded", [&] { ++loaded; });
  films->InitLoadedFilm();
  Events::OnLoadFilm.Remove(this, "loaded");
  EXPECT_EQ(loaded, 1);
}

TEST_F(FilmStoreTest, NewStoriesDrawAFreeIdAndRefuseWhenNoneIsLeft) {
  std::string index;
  // Takes ids 0 to 998 except 321, which makes 998 films and leaves just 321 and 999 free.
  for (int i = 0; i < 999; ++i)
    if (i != 321) index += std::to_string(i) + "#0#f#1|";
  store->SetString("Films_ids", index);
  Reopen();
  ASSERT_EQ(films->userFilmsData.size(), 998u);
  // The seed makes the draw repeatable, yet the check below accepts either free id and so does not
  // depend on the generator's sequence.
  platform::Random::Seed(7);
  ASSERT_TRUE(films->StartNewStory("Nueva"));
  const std::string drawn = films->currentFDataID;
  EXPECT_TRUE(drawn == "321" || drawn == "999") << drawn;
  EXPECT_TRUE(films->loadedDone);
  EXPECT_EQ(films->currentFilmData->name, "Nueva");
  EXPECT_EQ(films->currentFilmData->speed, 0);
  EXPECT_EQ(films->GetTotalScenes(), 1);
  // Starting a story reserves nothing: the film does not exist until it is saved.
  EXPECT_FALSE(films->FilmExists());

  // With the last two ids filed, all 1000 are taken. The refusal shows one popup and leaves the
  // current id as it was.
  store->SetString("Films_ids", index + "321#0#f#1|999#0#f#1|");
  Reopen();
  std::vector<std::string> popups;
  Events::OnSimplePopup.Add(this, "popup", [&](const std::string& t, const std::string&) { popups.push_back(t); });
  const std::string before = films->currentFDataID;
  EXPECT_FALSE(films->StartNewStory("Una más"));
  Events::OnSimplePopup.Remove(this, "popup");
  EXPECT_EQ(popups.size(), 1u);
  EXPECT_EQ(films->currentFDataID, before);
}

// Text comparison puts "87" above "412" because '8' is greater than '4', so the next id is 87 + 1
// = 88, not 413.
TEST_F(FilmStoreTest, InitContinuesAfterTheGreatestIdComparedAsText) {
  store->SetString("Films_ids", "412#0#a#1|87#0#b#1|");
  Reopen();
  EXPECT_EQ(films->currentFDataID, "88");
}

TEST_F(FilmStoreTest, ACrashMidSaveLeavesTheOldFilm) {
  const std::string id = MakeFilm("Antes", 3, "objects/old");
  ASSERT_TRUE(films->SaveFilm());
  const std::string oldIndex = store->GetString("Films_ids");
  const std::string oldFrame1 = store->GetString(ScenesData::KeyframeKey(id, 1));
  // The child's film has four keyframes, the three saved ones plus an extra, so its save stages
  // four keyframe keys and then the index as the fifth.
  for (int stopAfter : {1, 4, 5}) {  // in the keyframes, after the last of four, after the index
    Reopen();
    films->LoadUserFilm(id);
    // The save runs in a child process so that it can die halfway while the parent survives to
    // inspect the database.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The new version: more keyframes, other lines, another title; the process dies
      // before the store has committed.
      films->UpdateCurrentName("Despues");
      for (auto& k : films->scenes) (*k.all)[0] += "_new";
      SceneData extra;
      extra.Init();
      films->scenes.push_back(extra);
      films->currentSceneId = 2;
      int staged = 0;
      films->onKeyStaged = [&](const std::string&) {
        // _exit runs no destructors and no exit handlers, so nothing gets a chance to commit or
        // tidy up, as in a real crash. Status 0 tells the parent that the chosen key was reached;
        // 1 means the save returned first.
        if (++staged == stopAfter) ::_exit(0);
      };
      films->SaveFilm();
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the save did not reach key " << stopAfter;
    // A fresh store reads what is on disk, not what the parent already held in memory.
    Reopen();
    EXPECT_EQ(store->GetString("Films_ids"), oldIndex) << stopAfter;
    EXPECT_EQ(store->GetString(ScenesData::KeyframeKey(id, 1)), oldFrame1) << stopAfter;
    // Key 3 belongs to the extra fourth keyframe; finding it would mean that part of the
    // unfinished save got through.
    EXPECT_FALSE(store->HasKey(ScenesData::KeyframeKey(id, 3))) << stopAfter;
  }
  // And a save that completes replaces the whole film.
  films->LoadUserFilm(id);
  films->UpdateCurrentName("Despues");
  ASSERT_TRUE(films->SaveFilm());
  Reopen();
  EXPECT_EQ(films->userFilmsData[0]->name, "Despues");
}

// SaveFilm checks the id itself, since currentFDataID is a public field that can be set to
// anything. A refusal touches neither the index nor the list.
TEST_F(FilmStoreTest, AnIdTheAppNeverWritesIsNotSaved) {
  MakeFilm("x", 1);
  films->currentFDataID = "../../x";
  EXPECT_FALSE(films->SaveFilm());
  EXPECT_FALSE(store->HasKey("Films_ids"));
  EXPECT_TRUE(films->userFilmsData.empty());
}

TEST_F(FilmStoreTest, SpeedGoesToTheCurrentFilm) {
  MakeFilm("rápida", 1);
  Events::ChangeSpeed.Invoke(2);
  EXPECT_EQ(films->currentFilmData->speed, 2);
  // With no film open a change goes nowhere: not into the film that was open, nor the next.
  const auto before = films->currentFilmData;
  films->currentFilmData.reset();
  Events::ChangeSpeed.Invoke(1);
  EXPECT_EQ(before->speed, 2);
  ASSERT_TRUE(films->StartNewStory("lenta"));
  EXPECT_EQ(films->currentFilmData->speed, 0);
}

// A film counts as shared when it is in the list and has a theme id that is neither empty nor the
// default one. The list holds shared pointers, so changing film here changes what IsStoryShared
// sees.
TEST_F(FilmStoreTest, SharedStories) {
  MakeFilm("compartida", 1);
  ASSERT_TRUE(films->SaveFilm());
  auto film = films->userFilmsData[0];
  film->themeId = "-Nchallenge";
  EXPECT_TRUE(films->IsStoryShared(film->id));
  film->themeId = "";
  EXPECT_FALSE(films->IsStoryShared(film->id));
  EXPECT_FALSE(films->IsStoryShared("nope"));
  // Whose story a film is needs a signed-in user: FilmsCloudTest checks it against the server.
}

// SaveTexture is called without SaveFilm before it, and must by itself add the index record, write
// the thumbnail and put the open film in the list.
TEST_F(FilmStoreTest, SaveTextureFilesTheRecordIndexAndThumbnail) {
  const std::string id = MakeFilm("Suelta", 2);
  films->SaveTexture();
  EXPECT_EQ(store->GetString("Films_ids"), id + "#0#Suelta#2|");
  EXPECT_TRUE(std::filesystem::exists(Thumb(id)));
  ASSERT_EQ(films->userFilmsData.size(), 1u);
  EXPECT_EQ(films->currentFilmData, films->userFilmsData[0]);
}

TEST_F(FilmStoreTest, WithoutAStoreASaveFailsAndChangesNothing) {
  MakeFilm("Sin lugar", 2);
  films->store = nullptr;
  EXPECT_FALSE(films->SaveFilm());
  EXPECT_TRUE(films->userFilmsData.empty());
}

namespace {
// RecordShow is a plain function and captures nothing, so it reports through this list, which a
// test has to clear before use.
std::vector<std::pair<int, bool>> shown;
void RecordShow(ScenesData& store, bool next) { shown.emplace_back(store.currentSceneId, next); }
}  // namespace

TEST_F(FilmStoreTest, ALoadedFilmIsShownFromItsFirstKeyframe) {
  const std::string id = MakeFilm("Vista", 3);
  ASSERT_TRUE(films->SaveFilm());
  films->LoadUserFilm(id);
  // Moves the pointer away from the start, so the expected {1, true} proves that InitLoadedFilm
  // goes back to keyframe 1 and shows it once.
  films->currentSceneId = 3;
  shown.clear();
  films->keyframeShower = &RecordShow;
  films->InitLoadedFilm();
  films->keyframeShower = nullptr;
  EXPECT_EQ(shown, (std::vector<std::pair<int, bool>>{{1, true}}));
}
