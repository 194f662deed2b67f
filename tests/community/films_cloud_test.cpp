// The film store's signed-in half against the shared local server: saves, loads, the three lists,
// the move of device films, and several accounts (children, the administrator, the official one).
#include "community/themes_manager.h"
#include "community_app.h"
#include "likes_helper.h"

namespace community_test {
namespace {

// A challenge of this test's own (metadata may be filed under any id), so that other tests'
// films never join its pages.
ThemesManager::ThemePtr OwnTheme(const std::string& tag) {
  static int n = 0;
  auto t = std::make_shared<ThemesManager::Theme>();
  t->id = "-Own" + tag + std::to_string(::getpid()) + "x" + std::to_string(n++);
  t->name = "Desafío " + tag;
  return t;
}

class FilmsCloudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_test::RequireBackend(&env, &config);
    if (HasFatalFailure()) return;
  }
  std::unique_ptr<CommunityApp> Child(const std::string& tag, const std::string& name = "Nena") {
    auto app = std::make_unique<CommunityApp>(config);
    EXPECT_TRUE(app->SignUp(tag, name));
    return app;
  }
  // The challenges the app knows: `own` first (selected), then the loaded ones.
  static void Use(CommunityApp& app, std::vector<ThemesManager::ThemePtr> own) {
    auto all = own;
    for (const auto& t : app.themes->themes) all.push_back(t);
    app.themes->themes = all;
    app.themes->selectedTheme = own.front();
  }
  platform::Json Read(const std::string& path, const std::string& token = "") { return Get(env, path, token); }
  // The summaries of the app user's films under one challenge, through the client, in key order.
  static ScenesData::FilmRecords UserRecords(CommunityApp& app, const std::string& themeId) {
    std::optional<ScenesData::FilmRecords> records;
    app.client->LoadUserFilmDataFromServer(
        themeId, [&](const auto& r, const std::string&) { records = r; }, [&] { records.emplace(); });
    app.Until([&] { return records.has_value(); }, 30.0);
    return records.value_or(ScenesData::FilmRecords{});
  }

  backend_test::BackendEnv env;
  BackendConfig config;
};

TEST_F(FilmsCloudTest, ASavedFilmIsCreatedOnceThenReplacedUnderItsKeyAndStaysInItsChallenge) {
  auto app = Child("saver");
  const std::string uid = app->user->userDataInDatabase.uid;
  auto a = OwnTheme("A"), b = OwnTheme("B");
  Use(*app, {a, b});

  app->MakeFilm("Playa", 3);
  ASSERT_TRUE(app->Save());
  const std::string key = app->films->currentFDataID;
  ASSERT_EQ(key.front(), '-');
  EXPECT_EQ(Read("/historias/" + uid + "/" + key).size(), 3u);
  const auto meta = Read("/historias/mdata/" + a->id + "/" + key);
  EXPECT_EQ(platform::GetString(meta, "name"), "Playa");
  EXPECT_EQ(platform::GetString(meta, "userID"), uid);
  EXPECT_FALSE(platform::GetString(meta, "thumb").empty());
  ASSERT_EQ(app->films->userFilmsData.size(), 1u);
  EXPECT_EQ(app->films->currentFilmData->themeId, a->id);
  EXPECT_EQ(app->films->themeFilmsData.size(), 1u);  // shared films join the challenge's list

  // Saved again with B selected: replaced under the same key, still filed under A.
  app->themes->selectedTheme = b;
  app->films->UpdateCurrentName("Playa de noche");
  app->films->scenes.pop_back();
  ASSERT_TRUE(app->Save());
  EXPECT_EQ(app->films->currentFDataID, key);
  EXPECT_EQ(Read("/historias/" + uid + "/" + key).size(), 2u);
  EXPECT_EQ(platform::GetString(Read("/historias/mdata/" + a->id + "/" + key), "name"), "Playa de noche");
  EXPECT_TRUE(Read("/historias/mdata/" + b->id).is_null());
  EXPECT_EQ(app->films->userFilmsData.size(), 1u);

  // Two saves of a new film before its key arrives: one film, holding the second save.
  app->MakeFilm("Doble", 1);
  std::vector<bool> answers;
  app->films->SaveFilm([&](bool ok) { answers.push_back(ok); });
  app->films->scenes.push_back(app->films->scenes.front().Clone());
  app->films->SaveFilm([&](bool ok) { answers.push_back(ok); });
  ASSERT_TRUE(app->Until([&] { return answers.size() == 2; }));
  app->Settle();
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  EXPECT_EQ(UserRecords(*app, a->id).size(), 1u);
  EXPECT_EQ(UserRecords(*app, b->id).size(), 1u);  // the new film went to the selected challenge
  EXPECT_EQ(Read("/historias/" + uid + "/" + app->films->currentFDataID).size(), 2u);
}

TEST_F(FilmsCloudTest, ALateSaveAnswerChangesOnlyTheFilmItWasSentFor) {
  auto app = Child("late");
  auto a = OwnTheme("Late");
  Use(*app, {a});
  app->MakeFilm("Primera", 2);
  ASSERT_TRUE(app->Save());
  const std::string first = app->films->currentFDataID;

  app->MakeFilm("Segunda", 1);
  app->films->SaveFilm();
  // Before the answer, the user opens the first film (from the cache, at once).
  app->films->LoadUserFilm(first);
  ASSERT_TRUE(app->films->loadedDone);
  app->Settle();
  EXPECT_EQ(app->films->currentFDataID, first);
  EXPECT_EQ(app->films->currentFilmData->name, "Primera");
  EXPECT_EQ(app->films->GetTotalScenes(), 2);
  ASSERT_EQ(app->films->userFilmsData.size(), 2u);
  bool secondFiled = false;
  for (const auto& f : app->films->userFilmsData)
    if (f->name == "Segunda") secondFiled = f->id.front() == '-' && f->framecount == 1;
  EXPECT_TRUE(secondFiled);
}

TEST_F(FilmsCloudTest, ARefusedSaveIsReportedAndNothingIsFiled) {
  auto app = Child("refused");
  auto a = OwnTheme("Refused");
  Use(*app, {a});
  app->MakeFilm("No entra", 1);
  // The rules refuse writing under another user's films; no renewal mends that.
  app->user->userDataInDatabase.uid = "SomebodyElse0000000000000001";
  std::vector<std::string> popups;
  Listen<const std::string&, const std::string&> listen(
      Events::OnSimplePopup, [&](const std::string& title, const std::string&) { popups.push_back(title); });
  const size_t before = app->client->RequestCount();
  EXPECT_FALSE(app->Save());
  EXPECT_EQ(popups, (std::vector<std::string>{"Ops!"}));
  EXPECT_TRUE(app->films->userFilmsData.empty());
  EXPECT_FALSE(app->films->FilmExists());
  EXPECT_EQ(app->client->RequestCount(), before + 1);  // no token renewal for a rules refusal
}

TEST_F(FilmsCloudTest, ChallengePagesInBothOrdersWithCacheHitsAndStaleAnswersDropped) {
  auto p = OwnTheme("Pages");
  // Twelve films, likes 0 to 11, from two children (one app state at a time, as on a device).
  for (int child = 0; child < 2; ++child) {
    auto app = Child(child ? "pages-b" : "pages-a", child ? "Beto" : "Ana");
    Use(*app, {p});
    for (int likes = child; likes < 12; likes += 2) {
      app->MakeFilm("likes " + std::to_string(likes), 1);
      ASSERT_TRUE(app->Save());
      ASSERT_TRUE(backend_test::GiveLikes(env, p->id, app->films->currentFDataID, likes));
      app->Settle();
    }
  }

  auto viewer = std::make_unique<CommunityApp>(config);  // not signed in: browsing needs no account
  Use(*viewer, {p});
  std::optional<bool> overlay;
  int redraws = 0;
  Listen<bool> loading(Events::OnLoading, [&](bool on) { overlay = on; });
  Listen<> icons(Events::OnUpdateFilmIcon, [&] { ++redraws; });
  auto likes = [&] {
    std::vector<int> l;
    for (const auto& f : viewer->films->themeFilmsData) l.push_back(f->likes);
    return l;
  };
  auto page = [&](ShowType type, int pageId) {
    viewer->themes->showType = type;
    redraws = 0;
    viewer->films->LoadThemeFilmMetadataFromServer(pageId);
    viewer->Until([&] { return redraws > 0 && overlay == false; }, 30.0);
    viewer->Settle();
  };
  page(ShowType::BEST, 0);
  EXPECT_EQ(likes(), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
  page(ShowType::BEST, 1);
  EXPECT_EQ(likes(), (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  // The ten newest (Ana's 0 and 2 were made first), fewest likes first.
  page(ShowType::LAST, 0);
  EXPECT_EQ(likes(), (std::vector<int>{1, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_FALSE(viewer->films->themeFilmsData.front()->IsMyStory());

  // Page 0 in BEST order again: from the cache, no request, drawn once, no overlay left up.
  const size_t sent = viewer->client->RequestCount();
  redraws = 0;
  overlay.reset();
  viewer->themes->showType = ShowType::BEST;
  viewer->films->LoadThemeFilmMetadataFromServer(0);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(overlay, false);
  EXPECT_EQ(viewer->client->RequestCount(), sent);
  EXPECT_EQ(likes().size(), 10u);

  // A page asked for and then overtaken by another challenge's page: the first answer is
  // dropped and cached nowhere.
  auto empty = OwnTheme("Empty");
  viewer->cache->ClearThemesCache();
  viewer->films->LoadThemeFilmMetadataFromServer(0);
  viewer->themes->selectedTheme = empty;
  viewer->films->LoadThemeFilmMetadataFromServer(0);
  viewer->Settle();
  EXPECT_TRUE(viewer->films->themeFilmsData.empty());  // the empty challenge shows nothing
  EXPECT_FALSE(viewer->cache->ThemeContainsPageId(p->id, ShowType::BEST, 0));
  EXPECT_TRUE(viewer->cache->ThemeContainsPageId(empty->id, ShowType::BEST, 0));

  // A page that fails (page 1 with nothing before it) is not cached as empty.
  viewer->films->LoadThemeFilmMetadataFromServer(1);
  viewer->Settle();
  EXPECT_FALSE(viewer->cache->ThemeContainsPageId(empty->id, ShowType::BEST, 1));
  EXPECT_EQ(overlay, false);
}

TEST_F(FilmsCloudTest, NoChallengeYetKeepsOneRetryAndOneOverlay) {
  CommunityApp app(config);
  app.themes->selectedTheme.reset();
  int shown = 0;
  Listen<bool> loading(Events::OnLoading, [&](bool on) { shown += on; });
  std::optional<bool> overlay;
  Listen<bool> last(Events::OnLoading, [&](bool on) { overlay = on; });
  for (int i = 0; i < 3; ++i) app.films->LoadThemeFilmMetadataFromServer(0);
  app.Until([] { return false; }, 5.0);
  EXPECT_EQ(shown, 1);
  // Once a challenge is selected the waiting request goes out (with its own overlay) and ends.
  app.themes->SelectLastTheme();
  app.Until([&] { return overlay == false; }, 5.0);
  app.Settle(2.0);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(overlay, false);
}

TEST_F(FilmsCloudTest, TheUsersFilmsAreGatheredOverTheChallengesAndAnOwnFilmIsOwn) {
  auto app = Child("mine");
  auto a = OwnTheme("MineA"), b = OwnTheme("MineB");
  Use(*app, {a, b});
  app->MakeFilm("En A", 1);
  ASSERT_TRUE(app->Save());
  app->themes->selectedTheme = b;
  app->MakeFilm("En B", 2);
  ASSERT_TRUE(app->Save());
  app->films->RestartGame();
  app->films->currentFilmData.reset();
  app->films->LoadUserFilmMetadataFromServer();
  app->Settle();
  ASSERT_EQ(app->films->userFilmsData.size(), 2u);
  for (const auto& f : app->films->userFilmsData) {
    EXPECT_TRUE(f->IsMyStory()) << f->name;
    EXPECT_EQ(f->framecount, -1);
    ASSERT_NE(f->thumb, nullptr);
    EXPECT_EQ(f->thumb->Width(), 8);
  }
  // A record that names nobody is nobody's, not the viewer's.
  ScenesData::ServerFilmData anonymous;
  EXPECT_FALSE(ScenesData::FilmFromRecord("-x", anonymous, a->id)->IsMyStory());
  ScenesData::FilmData device;
  EXPECT_TRUE(device.IsMyStory());

  // Opening one loads its keyframes under its author (from the backend, not the cache).
  app->cache->filmsCache.clear();
  const std::string id = app->films->userFilmsData.back()->id;
  app->films->LoadUserFilm(id);
  ASSERT_TRUE(app->Until([&] { return app->films->loadedDone; }, 30.0));
  EXPECT_EQ(app->films->GetTotalScenes(), app->films->currentFilmData->name == "En B" ? 2 : 1);
  EXPECT_TRUE(app->cache->HasFilm(id));
}

// The film store's link as the app has it, but the connection is lost after `allowed` film
// creations (as when the app is closed in the middle of a move).
struct CutAfter : FilmsCloud {
  int allowed = 1000;
  void SaveFilm(const std::vector<SceneData>& scenes, std::function<void(bool, const std::string&)> done) override {
    if (allowed-- > 0) {
      FilmsCloud::SaveFilm(scenes, std::move(done));
      return;
    }
    Invoke([done] { done(false, ""); }, 0.0);
  }
};

TEST_F(FilmsCloudTest, ThreeDeviceFilmsMoveLastFirstAndACutMoveDoesNotDuplicate) {
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "a move cut half-way" : "a whole move");
    auto app = std::make_unique<CommunityApp>(config);
    auto* link = app->node->AddComponent<CutAfter>();
    app->films->cloud = link;
    Use(*app, {OwnTheme("Move")});
    for (const char* name : {"Uno", "Dos", "Tres"}) {
      app->MakeFilm(name, 2);
      ASSERT_TRUE(app->films->SaveFilm());
      app->Settle(0.2);
    }
    std::vector<std::string> deviceIds;
    for (const auto& f : app->films->ReadDeviceIndex()) deviceIds.push_back(f->id);
    ASSERT_EQ(deviceIds.size(), 3u);
    const std::string password = "clave-de-prueba-1";
    const std::string email = UniqueEmail("mover");
    if (cut) link->allowed = 1;
    app->client->SignUpUserEmail("Mudanza", email, password);
    const std::string& uid = app->user->userDataInDatabase.uid;
    if (cut) {
      ASSERT_TRUE(app->Until([&] { return !uid.empty() && app->films->MigrateIndex() == -1 && link->allowed < 0; }));
      app->Settle();
      EXPECT_EQ(app->films->ReadDeviceIndex().size(), 2u);  // the moved one left the device at once
      link->allowed = 1000;
      EXPECT_TRUE(app->SignIn(email, password));  // signing in again moves the rest
    }
    ASSERT_TRUE(app->Until([&] { return !uid.empty() && app->films->MigrateIndex() == -1 && !app->store->HasKey("Films_ids"); }));
    app->Settle(3.0);
    // Device films never shared go to the default challenge; created from the last to the first
    // (push keys sort in creation order).
    std::vector<std::string> names;
    for (const auto& [key, record] : UserRecords(*app, config.defaultThemeId)) {
      names.push_back(record.name);
      EXPECT_EQ(Read("/historias/" + uid + "/" + key).size(), 2u);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Tres", "Dos", "Uno"}));
    EXPECT_EQ(app->films->userFilmsData.size(), 3u);
    for (const auto& id : deviceIds) EXPECT_FALSE(app->store->HasKey(ScenesData::KeyframeKey(id, 0))) << id;
    for (const auto& entry : std::filesystem::directory_iterator(app->dir.path() / "data" / "Thumbs"))
      ADD_FAILURE() << "thumbnail left behind: " << entry.path();
  }
}

TEST_F(FilmsCloudTest, OfficialFavouritesArriveOneByOnePageByPageSkippingLostFilms) {
  auto a = OwnTheme("FavA"), b = OwnTheme("FavB");
  std::vector<std::string> ids;
  {
    auto author = Child("fav");
    Use(*author, {a, b});
    for (int i = 0; i < 3; ++i) {
      author->themes->selectedTheme = i % 2 ? b : a;
      author->MakeFilm("Favorita " + std::to_string(i), 1);
      ASSERT_TRUE(author->Save());
      ids.push_back(author->films->currentFDataID);
    }
  }
  CommunityApp viewer(config);
  Use(viewer, {a, b});
  viewer.themes->paginationLimit = 2;
  viewer.admin->mirelLikes = {ids[0], "-FilmBorrado000000001", ids[1], ids[2]};
  std::vector<bool> more;
  std::optional<bool> overlay;
  Listen<bool> enable(Events::EnableMoreMirelFav, [&](bool on) { more.push_back(on); });
  Listen<bool> loading(Events::OnLoading, [&](bool on) { overlay = on; });
  viewer.films->LoadMirelLikeFilmMetadataFromServer();
  viewer.films->LoadMirelLikeFilmMetadataFromServer();  // a second tap while the first is on its way
  ASSERT_TRUE(viewer.Until([&] { return !more.empty() && more.back(); }, 30.0));
  viewer.Settle();
  auto names = [&] {
    std::vector<std::string> n;
    for (const auto& f : *viewer.films->mirelLikesFilmsData) n.push_back(f->name + "@" + f->themeId);
    return n;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"Favorita 0@" + a->id}));
  EXPECT_EQ(overlay, false);
  viewer.films->LoadMirelLikeFilmMetadataFromServer(2);
  ASSERT_TRUE(viewer.Until([&] { return viewer.films->MirelLikeCount() == 4; }, 30.0));
  viewer.Settle();
  EXPECT_EQ(names(), (std::vector<std::string>{"Favorita 0@" + a->id, "Favorita 1@" + b->id, "Favorita 2@" + a->id}));
  EXPECT_EQ(overlay, false);

  // The official account's likes, absent, read as an empty list.
  std::optional<size_t> count;
  viewer.client->LoadMirelLikeFromServer(config.mirelAccountId, [&](const auto& keys) { count = keys.size(); });
  ASSERT_TRUE(viewer.Until([&] { return count.has_value(); }, 30.0));
  EXPECT_EQ(*count, 0u);
}

}  // namespace
}  // namespace community_test
