// The community panels on the real headless engine and UI kit, against the shared local server.
#include "community/stories_ui.h"
#include "community/themes_ui.h"
#include "community/winners_ui.h"
#include "community_app.h"
#include "likes_helper.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_text.h"
#include "playback/player_screen.h"
#include "ui/kit.h"

namespace community_test {
namespace {

// Only id and name are set; the video id and winners stay at their defaults until a test fills
// them in. Every call makes a new object, so the pointer comparisons below tell one challenge from
// another.
ThemesManager::ThemePtr Theme(const std::string& id, const std::string& name = "Desafío") {
  auto t = std::make_shared<ThemesManager::Theme>();
  t->id = id;
  t->name = name;
  return t;
}

// The name is built from the id, so "-a" is shown as "Historia -a", which is what the row checks
// rely on. The author is given by default, and a test that needs a story without one resets userID
// afterwards.
std::shared_ptr<ScenesData::FilmData> Film(const std::string& id, int likes, const std::string& themeId,
                                           const std::string& user = "AlguienMas000000000000000001") {
  auto f = std::make_shared<ScenesData::FilmData>();
  f->id = id;
  f->name = "Historia " + id;
  f->likes = likes;
  f->themeId = themeId;
  f->userID = user;
  f->framecount = -1;
  return f;
}

// Shared by the panel tests: a backend, its configuration and a log of popups. Each test makes its
// own CommunityApp, so one test can play several users in turn against the same server.
class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_test::RequireBackend(&env, &config);
    // A fatal failure inside a helper returns only from that helper, so it has to be checked here.
    // Setup added below this line then runs only with a working backend.
    if (HasFatalFailure()) return;
  }
  // Steps the engine by n frames of 1/60 s, which gives components and layout time to run. Server
  // answers are awaited with Settle or Until instead.
  void Frames(CommunityApp& app, int n = 3) {
    for (int i = 0; i < n; ++i) app.engine.Step(1.0 / 60.0);
  }
  std::vector<std::string> Popups() const { return popups; }

  // A child's story of two keyframes saved to `theme`: {film id, author uid}; empty on failure.
  std::pair<std::string, std::string> ChildsStory(const ThemesManager::ThemePtr& theme, const std::string& name) {
    // The author's app ends with this function, so the viewer's app starts with its own session
    // while the story stays on the server.
    CommunityApp app(config);
    if (!app.SignUp("author", "Autora")) return {};
    app.themes->themes.insert(app.themes->themes.begin(), theme);
    // The challenge must be selected before the film is made and saved, because callers later look
    // for the story under this challenge's id.
    app.themes->selectedTheme = theme;
    app.MakeFilm(name, 2);
    // ASSERT macros work only in functions returning void, so failure is reported as an empty pair
    // and the caller asserts that the film id is not empty.
    if (!app.Save()) return {};
    return {app.films->currentFDataID, app.user->userDataInDatabase.uid};
  }
  // The player opened on that story, as a list opens it.
  static PlayerScreen* Watch(CommunityApp& app, const std::string& filmId, const std::string& author,
                             const std::string& themeId) {
    // The record carries nothing but the author. The film id and the challenge id are passed
    // beside it, and the screen has to look up the rest, such as the author's name.
    ScenesData::ServerFilmData record;
    record.userID = author;
    app.films->currentFilmData = ScenesData::FilmFromRecord(filmId, record, themeId);
    app.films->currentFDataID = filmId;
    // The current film is set before the screen is built, so the screen starts with the story it
    // is to show. The Settle below lets its first lookups finish, so callers can check texts at
    // once.
    PlayerScreen* screen = BuildPlayerScreen(app.engine);
    app.Settle();
    return screen;
  }

  backend_test::BackendEnv env;
  BackendConfig config;
  std::vector<std::string> popups;
  // Declared after popups, so the vector exists before the callback can write to it and is
  // destroyed after the listener. Title and text are joined by "|" so that one string comparison
  // covers both.
  Listen<const std::string&, const std::string&> listen{
      Events::OnSimplePopup, [this](const std::string& title, const std::string& text) { popups.push_back(title + "|" + text); }};
};

TEST_F(PanelsTest, ChallengeStoriesShowTheirBadgesAndTheOrderTabAsksForPageZeroEachTime) {
  CommunityApp app(config);
  UsersStories* stories = BuildUsersStoriesPanel(app.Screen());
  // The process id keeps the challenge id apart from those of other runs on the shared server. The
  // empty page expected at the end depends on no one having saved stories under it.
  auto own = Theme("-PanelTheme" + std::to_string(::getpid()), "Un día de lluvia");
  app.themes->selectedTheme = own;
  // Each mark goes to a different story: "-a" has a winner's thumbnail, "-b" is in the user's
  // likes and "-c" in mirelLikes. Every badge can thus be checked on one row that has it and one
  // that lacks it.
  app.films->themeFilmsData = {Film("-a", 7, own->id), Film("-b", 3, own->id), Film("-c", 0, own->id)};
  app.user->userDataInDatabase.likes = {"-b"};
  app.admin->mirelLikes = {"-c"};
  app.themes->winnerThumbs.push_back({"-a", engine::Texture::FromImage(engine::Image(2, 2))});
  stories->Init();
  Frames(app);
  ASSERT_EQ(stories->container->RowCount(), 3u);
  // These row pointers belong to the list as filled by Init. The order changes further down empty
  // the container, so story() is used only before them.
  const auto rows = stories->container->Rows();
  auto story = [&](size_t i) { return rows[i]->GetComponent<StoryButton>(); };
  EXPECT_EQ(story(0)->usernameField->text, "Historia -a");
  EXPECT_EQ(story(0)->likesField->text, "7");
  EXPECT_EQ(story(1)->likeIcon->color, StoryButton::kLiked);     // liked by the user: white
  EXPECT_EQ(story(0)->likeIcon->color, StoryButton::kNotLiked);  // anybody else's: grey
  EXPECT_TRUE(story(2)->mirelLike->ActiveSelf());
  EXPECT_FALSE(story(0)->mirelLike->ActiveSelf());
  EXPECT_TRUE(story(0)->winnerIcon->ActiveSelf());
  EXPECT_FALSE(story(1)->winnerIcon->ActiveSelf());
  EXPECT_EQ(stories->themeName->text, "\"Un día de lluvia\"");
  EXPECT_EQ(stories->titleField->text, "Historias destacadas de:");
  EXPECT_EQ(stories->tabButtonField->text, "Ver Últimas");

  struct Step {
    ShowType type;
    const char* title;
    const char* tab;
  };
  // The panel starts in the BEST order, so the first toggle gives LAST and the second returns to
  // BEST. The tab names the order that the next tap would bring, not the current one.
  const Step steps[] = {{ShowType::LAST, "Últimas historias de:", "Ver Destacadas"},
                        {ShowType::BEST, "Historias destacadas de:", "Ver Últimas"}};
  // Starting away from page 0 makes the reset visible; with 0 here the first pass would succeed
  // even if the toggle left the page number alone.
  stories->moreStories->id = 4;
  for (const Step& s : steps) {
    // Taken before the toggle and compared before Settle, so the difference counts requests sent
    // by this tap alone, whether or not they are answered yet.
    const size_t sent = app.client->RequestCount();
    stories->ToogleCategory();
    EXPECT_EQ(app.themes->showType, s.type);
    EXPECT_EQ(stories->titleField->text, s.title);
    EXPECT_EQ(stories->tabButtonField->text, s.tab);
    // One frame lets the new label be laid out before its preferred width is compared with the
    // button's width.
    Frames(app, 1);
    EXPECT_LE(stories->tabButtonField->PreferredSize().x, stories->tabButtonField->GetRectTransform()->LocalRect().w)
        << s.tab << " runs past its button";
    EXPECT_EQ(stories->moreStories->id, 0);
    EXPECT_EQ(app.client->RequestCount(), sent + 1);  // page 0, in the new order
    // The answer must arrive before the next toggle, or two page requests would overlap, and
    // before the final row count is read.
    app.Settle();
  }
  // The own challenge has no stories: page 0 leaves the panel empty.
  EXPECT_EQ(stories->container->RowCount(), 0u);
}

TEST_F(PanelsTest, TheFirstOwnStoryIsAskedForOnceAndANamedStoryOpensTheFilmMaker) {
  CommunityApp app(config);
  std::vector<std::string> questions, fields;
  // The listeners keep the callbacks instead of answering, so the test decides when and how each
  // dialog is answered. A newer question replaces the callback of the older one.
  Events::BoolCallback answer;
  Events::StringCallback named;
  Listen<const std::string&, const Events::BoolCallback&> ask(
      Events::OnConfirmationSignal, [&](const std::string& q, const Events::BoolCallback& cb) {
        questions.push_back(q);
        answer = cb;
      });
  Listen<const std::string&, const std::string&, const Events::StringCallback&> input(
      Events::OnInputFieldAction, [&](const std::string& title, const std::string& text, const Events::StringCallback& cb) {
        fields.push_back(title + "|" + text);
        named = cb;
      });
  std::vector<std::string> scenes;
  Listen<const std::string&> scene(Events::OnSceneChange, [&](const std::string& s) { scenes.push_back(s); });
  MyStoriesUI* mine = BuildMyStoriesPanel(app.Screen());
  EXPECT_TRUE(mine->firstStory);
  mine->AddNewStory();
  // Refusing must not use up the first-story question: the next call asks it again, which gives
  // the two equal entries expected below.
  answer(false);
  mine->AddNewStory();  // asked again while the menu lives
  EXPECT_EQ(questions, (std::vector<std::string>{"¿Querés crear tu primer historia?", "¿Querés crear tu primer historia?"}));
  answer(true);
  // The name field opens with no text in it, so nothing follows the "|".
  EXPECT_EQ(fields, (std::vector<std::string>{"Nombre de la historia|"}));
  named("El perro y la luna");
  EXPECT_EQ(app.films->currentFilmData->name, "El perro y la luna");
  // Checked with no frame or wait after naming: a new story has nothing to fetch, so it counts as
  // loaded by the time the scene changes.
  EXPECT_TRUE(app.films->loadedDone);
  EXPECT_EQ(scenes, (std::vector<std::string>{"Game"}));
  // A panel made later (the menu scene again) asks nothing.
  EXPECT_FALSE(BuildMyStoriesPanel(app.Screen())->firstStory);
}

TEST_F(PanelsTest, TheChallengeListForAChildAndForAnAdministrator) {
  CommunityApp app(config);
  ThemesUIManager* list = BuildThemesPanel(app.Screen());
  Frames(app);
  list->Init();
  Frames(app);
  // The child's row count is the baseline for the second half, where the administrator must see
  // exactly one row more.
  const size_t listed = list->container->RowCount();
  ASSERT_EQ(listed, app.themes->themes.size() - 1);  // never the default challenge
  for (auto* row : list->container->Rows()) {
    auto* b = row->GetComponent<ThemeButton>();
    EXPECT_NE(b->theme->id, config.defaultThemeId);
    EXPECT_FALSE(b->editButton->ActiveSelf());
  }
  EXPECT_EQ(list->titleField->text, "Desafíos");
  EXPECT_EQ(list->themeName->text, "\"" + app.themes->selectedTheme->name + "\"");

  // The flag is set directly, without signing in. It changes what the panel offers, while the
  // server still judges requests by their token.
  app.user->isAdmin = true;
  // Moves the selection away from the front of the list, so the check that Init selects the newest
  // challenge cannot pass by accident.
  app.themes->SelectLastTheme_Local();
  list->Init();
  Frames(app);
  // The extra row is the entry for adding a challenge. It comes first and has no edit button, so
  // Rows()[1] is the first real challenge and does have one.
  ASSERT_EQ(list->container->RowCount(), listed + 1);
  auto* entry = list->container->Rows().front()->GetComponent<ThemeButton>();
  EXPECT_EQ(entry->field->text, "+ ( agregar Desafio )");
  EXPECT_FALSE(entry->editButton->ActiveSelf());
  EXPECT_TRUE(list->container->Rows()[1]->GetComponent<ThemeButton>()->editButton->ActiveSelf());
  EXPECT_EQ(list->titleField->text, "Desafíos (admin)");
  EXPECT_EQ(app.themes->selectedTheme, app.themes->themes.front());  // the newest, for its winners
  EXPECT_EQ(app.themes->showType, ShowType::BEST);
  entry->Clicked();
  ThemeEditUI* editor = list->themeEditUI.Get();
  EXPECT_TRUE(editor->panel->ActiveSelf());
  EXPECT_TRUE(editor->newTheme);
  EXPECT_EQ(editor->title->text, "+ ( agregar Desafio )");
  // The editor closes on a change of main state, even though nothing was saved or cancelled in it.
  Events::ChangeMainState.Invoke(Data::MainMenuStates::NONE);
  EXPECT_FALSE(editor->panel->ActiveSelf());

  // A tap on a challenge selects it and asks for its first page.
  const auto target = app.themes->themes.back() == app.themes->FindTheme(config.defaultThemeId)
                          ? app.themes->themes[app.themes->themes.size() - 2]
                          : app.themes->themes.back();
  const size_t sent = app.client->RequestCount();
  // False means a plain tap; true, used in the winners test, opens the challenge for editing. No
  // frame is stepped before the request count is read, so the request must go out within the call
  // itself.
  list->Clicked(target, false);
  EXPECT_EQ(app.themes->selectedTheme, target);
  EXPECT_EQ(app.client->RequestCount(), sent + 1);
  EXPECT_FALSE(list->panel->ActiveSelf());
}

// The first half calls the choice of winners directly with prepared lists; the second goes through
// the editor's Save, where the same choice only leads to a popup.
TEST_F(PanelsTest, WinnersComeOnlyFromTheNewestChallengesMostLikedStories) {
  CommunityApp app(config);
  auto newest = Theme("-Newest"), older = Theme("-Older");
  ThemesManager& themes = *app.themes;
  // The front of the list counts as the newest challenge, so replacing the server's list makes the
  // outcome independent of what is stored there.
  themes.themes = {newest, older};
  // Likes fall by one per story, so the list is already in the most-liked order: n = 4 gives 10,
  // 9, 8 and 7 likes by U0 to U3.
  auto list = [&](int n, const std::string& theme) {
    ScenesData::FilmList films;
    for (int i = 0; i < n; ++i) films.push_back(Film("-f" + std::to_string(i), 10 - i, theme, "U" + std::to_string(i)));
    return films;
  };
  struct Case {
    const char* what;
    ThemesManager::ThemePtr selected;
    ShowType order;
    ScenesData::FilmList films;
    bool chosen;
  };
  auto mixed = list(4, newest->id);
  // The stories are shared pointers, but each call of list makes new ones, so this change cannot
  // leak into the other cases.
  mixed[1]->themeId = older->id;
  auto anonymous = list(4, newest->id);
  // The third story is altered because it would win; losing its author leaves one of the three
  // places without a user to name.
  anonymous[2]->userID.reset();
  // The first case meets every condition and each later one breaks a single condition. Three
  // stories are not enough even though three win: at least a fourth is needed before anyone is
  // chosen.
  const Case cases[] = {
      {"four of the newest, most liked first", newest, ShowType::BEST, list(4, newest->id), true},
      {"only three", newest, ShowType::BEST, list(3, newest->id), false},
      {"an older challenge selected", older, ShowType::BEST, list(4, older->id), false},
      {"the latest order", newest, ShowType::LAST, list(4, newest->id), false},
      {"a story of another challenge among them", newest, ShowType::BEST, mixed, false},
      {"a story without author", newest, ShowType::BEST, anonymous, false},
  };
  for (const Case& c : cases) {
    themes.selectedTheme = c.selected;
    themes.showType = c.order;
    // The stories are passed in, but the selected challenge and the order are read from the
    // manager, so both must be set before this call.
    const auto winners = ThemeEditUI::ChooseWinners(themes, c.films);
    ASSERT_EQ(winners.has_value(), c.chosen) << c.what;
    if (winners) {
      ASSERT_EQ(winners->size(), 3u);
      // U0 leads with 10 likes and "-f2" is third with 8; the fourth story, with 7, is left out.
      EXPECT_EQ((*winners)[0].userID, "U0");
      EXPECT_EQ((*winners)[2].filmID, "-f2");
    }
  }

  // Saving: too few stories and the video id's length, each reported.
  ThemesUIManager* screen = BuildThemesPanel(app.Screen());
  ThemeEditUI* editor = screen->themeEditUI.Get();
  Frames(app);
  // Set after the panel's first frames, so that nothing the panel does while starting can replace
  // this list or the selection.
  app.films->themeFilmsData = list(3, newest->id);
  themes.selectedTheme = newest;
  themes.showType = ShowType::BEST;
  struct Video {
    size_t length;
    bool accepted;
  };
  // The four lengths sit on both sides of each limit: 5 and 30 are the shortest and longest
  // accepted, 4 and 31 the nearest refused.
  for (const Video v : {Video{4, false}, Video{5, true}, Video{30, true}, Video{31, false}}) {
    // The fixture's log covers the whole test, so it is emptied for each length before the exact
    // comparison.
    popups.clear();
    auto edited = Theme("-Edited");
    edited->videoId = std::string(v.length, 'x');
    editor->Init(edited);
    editor->Save();
    // With three stories there are no winners on any pass. That is reported but does not block the
    // save: at lengths 5 and 30 the editor still closes.
    std::vector<std::string> expected = {"Error|No hay todavía suficientes historias"};
    if (!v.accepted) expected.push_back("Advertencia|El id de video de youtube parece estar mal");
    EXPECT_EQ(popups, expected) << v.length;
    // A refused video id leaves the editor open, so the entry can be corrected instead of typed
    // again.
    EXPECT_EQ(editor->panel->ActiveSelf(), !v.accepted) << v.length;
  }
  app.Settle();
}

TEST_F(PanelsTest, LikesCountOneForAChildTenForTheAdministratorAndASecondTapOnlyRefreshes) {
  // Checked before anything is saved, so a skipped run leaves no story behind on the server.
  const auto admin = Seeded(env, "admin");
  if (!admin) GTEST_SKIP() << "the seeded administrator's password is not at hand";
  auto theme = Theme("-LikesTheme" + std::to_string(::getpid()), "Likes");
  const auto [filmId, author] = ChildsStory(theme, "Para likear");
  ASSERT_FALSE(filmId.empty());
  auto watch = [&](CommunityApp& app) { return Watch(app, filmId, author, theme->id); };
  // Asks the server itself instead of reading the screen. Minus one marks "no answer yet"; if the
  // wait runs out it is returned as it is, and the caller's comparison fails.
  auto serverLikes = [&](CommunityApp& app) {
    int likes = -1;
    app.client->UpdateLikeFilmDataFromServer(theme->id, filmId, [&](int n) { likes = n; });
    app.Until([&] { return likes >= 0; }, 30.0);
    return likes;
  };
  struct Viewer {
    bool administrator;
    int after;
  };
  // The viewers share one story, so their order matters: the child takes it from 0 to 1, then the
  // administrator's ten make it 11.
  for (const Viewer v : {Viewer{false, 1}, Viewer{true, 11}}) {
    SCOPED_TRACE(v.administrator ? "the administrator" : "a child");
    // A new app for each viewer keeps the session and the list of liked stories of one from
    // affecting the other.
    CommunityApp app(config);
    app.Screen();
    if (v.administrator) ASSERT_TRUE(app.SignIn(admin->email, admin->password));
    else ASSERT_TRUE(app.SignUp("liker"));
    ASSERT_EQ(app.user->isAdmin, v.administrator);
    // Opened only after signing in, because the screen's buttons depend on who is watching and
    // whose story it is.
    PlayerScreen* screen = watch(app);
    EXPECT_FALSE(screen->isMine);
    EXPECT_TRUE(screen->othersStory->ActiveSelf());
    EXPECT_FALSE(screen->myStory->ActiveSelf());
    EXPECT_EQ(screen->deleteForAdmins->ActiveSelf(), v.administrator);
    EXPECT_TRUE(screen->likesOn->ActiveSelf());
    EXPECT_EQ(screen->username->text, "Autora");  // looked up by the author's uid
    screen->OnLike();
    app.Settle();
    EXPECT_TRUE(screen->likesReady->ActiveSelf());
    EXPECT_EQ(screen->likesField->text, std::to_string(v.after));
    // The screen and the server are compared separately, so a number raised only on the screen
    // would be noticed.
    EXPECT_EQ(serverLikes(app), v.after);
    screen->OnLike();  // already liked: the count is read again, nothing is added
    app.Settle();
    EXPECT_EQ(serverLikes(app), v.after);
    EXPECT_EQ(screen->likesField->text, std::to_string(v.after));
  }

  // Signed out, a like asks for an account first.
  CommunityApp app(config);
  app.Screen();
  PlayerScreen* screen = watch(app);
  std::vector<std::string> questions;
  // The question is recorded but left unanswered, so the like goes no further and the count on the
  // server must still be 11.
  Listen<const std::string&, const Events::BoolCallback&> ask(
      Events::OnConfirmationSignal, [&](const std::string& q, const Events::BoolCallback&) { questions.push_back(q); });
  screen->OnLike();
  EXPECT_EQ(questions, (std::vector<std::string>{"Para poder dar LIKES tenés que estar registrado. Querés?"}));
  EXPECT_EQ(serverLikes(app), 11);
}

TEST_F(PanelsTest, AnAdministratorDeletingAChildsStoryFromThePlayerRemovesItsKeyframesToo) {
  const auto admin = Seeded(env, "admin");
  if (!admin) GTEST_SKIP() << "the seeded administrator's password is not at hand";
  auto theme = Theme("-DeleteTheme" + std::to_string(::getpid()), "Borrar");
  const auto [filmId, author] = ChildsStory(theme, "Para borrar");
  ASSERT_FALSE(filmId.empty());
  // A story is stored in two places: its keyframes under the author's uid and its summary under
  // the challenge. Deleting with the administrator's own uid would miss the keyframes, which is
  // what the last check guards against.
  const std::string keyframes = "/historias/" + author + "/" + filmId;
  const std::string summary = "/historias/mdata/" + theme->id + "/" + filmId;
  // The keyframes must exist beforehand; otherwise finding null at the end would prove nothing.
  ASSERT_TRUE(Get(env, keyframes).is_array());

  CommunityApp app(config);
  app.Screen();
  ASSERT_TRUE(app.SignIn(admin->email, admin->password));
  PlayerScreen* screen = Watch(app, filmId, author, theme->id);
  // Tests the button together with its parents, since an active button inside a hidden group could
  // not be tapped.
  ASSERT_TRUE(screen->deleteForAdmins->ActiveInHierarchy());
  Events::BoolCallback answer;
  Listen<const std::string&, const Events::BoolCallback&> ask(
      Events::OnConfirmationSignal, [&](const std::string&, const Events::BoolCallback& a) { answer = a; });
  std::vector<Data::MainMenuStates> states;
  Listen<Data::MainMenuStates> back(Events::ChangeMainState, [&](Data::MainMenuStates s) { states.push_back(s); });
  // This only raises the confirmation; the deletion starts with answer(true) below.
  screen->Delete();
  ASSERT_TRUE(answer);
  answer(true);
  // The change of state shows that the player has been left. The Settle after it lets remaining
  // requests finish before the server is read.
  ASSERT_TRUE(app.Until([&] { return !states.empty(); }));
  app.Settle();
  EXPECT_EQ(states, (std::vector<Data::MainMenuStates>{Data::MainMenuStates::MY_SOTIRES}));
  EXPECT_TRUE(Get(env, summary).is_null());
  EXPECT_TRUE(Get(env, keyframes).is_null()) << "the child's keyframes stayed behind";
}

// The stages build on each other: an administrator adds a challenge, two children submit stories,
// the administrator saves it to name winners, and the first child collects. Each stage has its own
// app, so only what is on the server passes between them, plus the ids and scores kept here.
TEST_F(PanelsTest, AnAdministratorNamesWinnersChildrenCannotAndEachPrizeIsPaidOnce) {
  const auto admin = Seeded(env, "admin");
  if (!admin) GTEST_SKIP() << "the seeded administrator's password is not at hand";
  const std::string title = "Desafío de prueba " + std::to_string(::getpid());
  std::string themeId, adminToken;
  {
    CommunityApp app(config);
    ASSERT_TRUE(app.SignIn(admin->email, admin->password));
    app.client->AddTheme(title, "abcde12345", [&](const std::string& key) { themeId = key; });
    // The key is made by the server and arrives later, so an empty themeId doubles as the sign
    // that it is still awaited.
    ASSERT_TRUE(app.Until([&] { return !themeId.empty(); }, 30.0));
    // Kept beyond this app's life because the deletion at the end needs an administrator's token.
    adminToken = app.user->token;
  }
  // Two children submit two stories each; their likes make the order 9, 7, 5, 1.
  struct Child {
    std::string email, uid;
    std::vector<std::string> films;
    int score = 0;
  };
  std::vector<Child> children(2);
  // The likes are interleaved so that the first child takes places one and three and the second
  // child place two. This tests a child who wins twice.
  const int likes[2][2] = {{9, 5}, {7, 1}};
  for (int c = 0; c < 2; ++c) {
    CommunityApp app(config);
    children[c].email = UniqueEmail("winner");
    int ok = 0;
    Listen<bool> up(Events::OnSignUp, [&](bool v) { ok += v; });
    app.client->SignUpUserEmail(c ? "Beto" : "Ana", children[c].email, "clave-de-prueba-1");
    ASSERT_TRUE(app.Until([&] { return ok == 1; }));
    app.Settle();
    children[c].uid = app.user->userDataInDatabase.uid;
    app.themes->UpdateThemesFromServer();
    const int loads = app.themes->loadsCompleted;
    // Waits for a load to complete, not just for a list that has entries, since an earlier list
    // would satisfy that without holding the new challenge.
    ASSERT_TRUE(app.Until([&] { return app.themes->loadsCompleted > loads; }, 30.0));
    app.themes->SelectATheme(themeId);
    // An unknown id makes SelectATheme fall back to the front of the list, so without this check
    // the stories could be saved under another challenge unnoticed.
    ASSERT_EQ(app.themes->selectedTheme->id, themeId);
    for (int i = 0; i < 2; ++i) {
      app.MakeFilm((c ? "Beto " : "Ana ") + std::to_string(i), 1);
      ASSERT_TRUE(app.Save());
      children[c].films.push_back(app.films->currentFDataID);
      ASSERT_TRUE(backend_test::GiveLikes(env, themeId, app.films->currentFDataID, likes[c][i]));
    }
    // Read after both stories are saved, so that later only the prizes separate this score from
    // the final one.
    children[c].score = app.user->userDataInDatabase.score;
    if (c == 1) {
      // A child may not write challenges nor name winners: the server's rules refuse both.
      bool refused = false;
      app.client->AddTheme("Mío", "abcde12345", [](const std::string&) {}, [&] { refused = true; });
      app.client->SetWinnersOfLastTheme(themeId, {{children[c].uid, children[c].films[0]}});
      // Only the refused challenge reports back through a callback. The winners call has none, so
      // its refusal is checked by settling and reading the node itself.
      ASSERT_TRUE(app.Until([&] { return refused; }, 30.0));
      app.Settle();
      EXPECT_TRUE(Get(env, "/temas/" + themeId + "/winners").is_null());
    }
  }

  // The administrator opens the challenge list (its newest challenge's best stories load) and
  // saves the challenge: the three most liked stories win.
  {
    CommunityApp app(config);
    ASSERT_TRUE(app.SignIn(admin->email, admin->password));
    app.themes->UpdateThemesFromServer();
    const int loads = app.themes->loadsCompleted;
    ASSERT_TRUE(app.Until([&] { return app.themes->loadsCompleted > loads; }, 30.0));
    // Winners are chosen for the newest challenge only, so the rest of this stage makes sense only
    // while this one leads the list.
    ASSERT_EQ(app.themes->themes.front()->id, themeId);
    ThemesUIManager* list = BuildThemesPanel(app.Screen());
    list->Init();
    // All four stories must be in, because with three the save would report too few and name
    // nobody.
    ASSERT_TRUE(app.Until([&] { return app.films->themeFilmsData.size() == 4; }, 30.0));
    app.Settle();
    // Opens the challenge in the editor, as the edit button would. Its video id has 10 characters,
    // within the accepted 5 to 30, so the save is not held up.
    list->Clicked(app.themes->themes.front(), true);
    popups.clear();
    list->themeEditUI->Save();
    app.Settle();
    ASSERT_FALSE(popups.empty());
    // The ids are listed by place, so the first child appears twice, for 9 and 5 likes, with the
    // second child's 7 between them.
    EXPECT_EQ(popups.front(), "Hay 3 ganadores|Sus ids son " + children[0].uid + ", " + children[1].uid + " y " +
                                  children[0].uid);
    const auto winners = Get(env, "/temas/" + themeId + "/winners");
    ASSERT_TRUE(winners.is_array());
    ASSERT_EQ(winners.size(), 3u);
    EXPECT_EQ(platform::GetString(winners[0], "filmID"), children[0].films[0]);
    EXPECT_EQ(platform::GetString(winners[1], "filmID"), children[1].films[0]);
    EXPECT_EQ(platform::GetString(winners[2], "filmID"), children[0].films[1]);
  }

  // The first child, signed in again: paid for first and third place once, however often the
  // challenge list reloads; a tap on a winner opens that story.
  {
    CommunityApp app(config);
    popups.clear();
    ASSERT_TRUE(app.SignIn(children[0].email, "clave-de-prueba-1"));
    // Paying needs both a renewed token and the prize amounts, so the reloads must not begin
    // before the two have arrived.
    ASSERT_TRUE(app.Until([&] { return app.user->tokenUpdateDone && !app.user->prizes.empty(); }, 30.0));
    for (int reload = 0; reload < 3; ++reload) {
      app.themes->UpdateThemesFromServer();
      const int loads = app.themes->loadsCompleted;
      ASSERT_TRUE(app.Until([&] { return app.themes->loadsCompleted > loads; }, 30.0));
      app.Settle(1.5);
    }
    int paid = 0;
    // Searching backwards from position 0 matches only at the start of the text. The "|" makes it
    // compare the entire title, and each match adds one.
    for (const auto& p : popups) paid += p.rfind("¡GANASTE EL DESAFIO!|", 0) == 0;
    // Two places paid once each; paying again on each of the three reloads would give six.
    EXPECT_EQ(paid, 2);
    // Prizes are indexed by place from zero, so first and third place are entries 0 and 2, added
    // to the score kept from the second stage.
    EXPECT_EQ(app.user->userDataInDatabase.score, children[0].score + app.user->prizes[0] + app.user->prizes[2]);

    // Thumbnails arrive separately from the challenge list, so the panel is filled only once the
    // one checked below is there.
    ASSERT_TRUE(app.Until([&] { return app.themes->GetWinnerThumb(children[1].films[0]) != nullptr; }, 30.0));
    WinnersUI* winners = BuildWinnersPanel(app.Screen());
    app.themes->SelectATheme(themeId);
    app.Settle();
    winners->LoadWinners();
    EXPECT_EQ(winners->field->text, "GANADORES!");
    EXPECT_TRUE(winners->panel->ActiveSelf());
    // Index 1 is second place, the other child's story with 7 likes, so the tap opens a story the
    // signed-in child did not write.
    StoryButton* second = winners->winnerButtons[1].Get();
    EXPECT_NE(second->thumb->texture, nullptr);
    std::vector<std::string> scenes;
    Listen<const std::string&> scene(Events::OnSceneChange, [&](const std::string& s) { scenes.push_back(s); });
    second->Clicked();
    ASSERT_TRUE(app.Until([&] { return app.films->loadedDone; }, 30.0));
    EXPECT_EQ(app.films->currentFilmData->name, "Beto 0");
    EXPECT_EQ(app.films->currentFDataID, children[1].films[0]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Player"}));
  }

  // The challenge goes again, so other tests see the seeded list.
  httplib::Client c(env.host, env.port);
  // Uses the token from the first stage, since the user signed in last is a child and the server
  // refuses changes to challenges from children.
  c.Delete(("/temas/" + themeId + ".json?auth=" + adminToken).c_str());
}

}  // namespace
}  // namespace community_test
