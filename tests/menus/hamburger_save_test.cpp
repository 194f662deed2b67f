// The hamburger's save of a shared story, signed in, against the shared local server: the
// editor is left only once the save succeeded, never before 0.5 s; a refused save stays.
#include "community_app.h"
#include "menus/main_menu.h"

namespace {

using backend_test::Listen;
using community_test::CommunityApp;

class HamburgerSave : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_test::RequireBackend(&env, &config);
    if (HasFatalFailure()) return;
    app = std::make_unique<CommunityApp>(config);
    ASSERT_TRUE(app->SignUp("hamburguesa"));
    // A challenge of this test's own, so the story counts as shared once saved there.
    auto theme = std::make_shared<ThemesManager::Theme>();
    theme->id = "-OwnHamburger" + std::to_string(::getpid());
    theme->name = "Desafío del menú";
    app->themes->themes.insert(app->themes->themes.begin(), theme);
    app->themes->selectedTheme = theme;
    app->MakeFilm("Mía", 2);
    ASSERT_TRUE(app->Save());
    ASSERT_TRUE(app->films->IsStoryShared(app->films->currentFDataID));
    hamburger = app->node->CreateChild("Hamburger")->AddComponent<HamburgerButton>();
    app->engine.Step(0.01);
  }

  backend_test::BackendEnv env;
  BackendConfig config;
  std::unique_ptr<CommunityApp> app;
  HamburgerButton* hamburger = nullptr;
};

}  // namespace

TEST_F(HamburgerSave, ASucceededSaveLeavesForMyStoriesAfterAtLeastHalfASecond) {
  std::vector<double> leftAt;
  Listen<Data::MainMenuStates> listen(Events::ChangeMainState, [&](Data::MainMenuStates s) {
    if (s == Data::MainMenuStates::MY_SOTIRES) leftAt.push_back(app->engine.Time());
  });
  const double start = app->engine.Time();
  hamburger->Save();
  ASSERT_TRUE(app->Until([&] { return !leftAt.empty(); }, 12.0, 0.01));
  EXPECT_GE(leftAt[0] - start, HamburgerButton::kThumbDelay - 1e-6);
  app->Until([] { return false; }, 11.0);
  EXPECT_EQ(leftAt.size(), 1u);  // the time-out of a finished save says nothing
}

TEST_F(HamburgerSave, ARefusedSaveSaysOpsAndStaysInTheEditor) {
  // The rules refuse writing under another user's films.
  app->user->userDataInDatabase.uid = "SomebodyElse0000000000000001";
  std::vector<std::string> seen;
  Listen<Data::MainMenuStates> states(Events::ChangeMainState, [&](Data::MainMenuStates) { seen.push_back("left"); });
  Listen<const std::string&, const std::string&> popups(
      Events::OnSimplePopup, [&](const std::string& title, const std::string&) { seen.push_back(title); });
  std::vector<bool> loading;
  Listen<bool> overlay(Events::OnLoading, [&](bool on) { loading.push_back(on); });
  hamburger->Save();
  app->Until([] { return false; }, 12.0);
  EXPECT_EQ(seen, std::vector<std::string>{"Ops!"});  // once, and no leaving
  ASSERT_FALSE(loading.empty());
  EXPECT_FALSE(loading.back());  // the overlay is taken down again
}
