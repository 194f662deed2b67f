// The scene photo on a real headless stage, the desktop share panel behind the parental gate,
// the share popup's answers, and the share texts from the local server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "../backend/backend_test_app.h"
#include "../editor/stage_fixture.h"
#include "../platform/temp_dir.h"
#include "editor/screenshot.h"
#include "engine/ui_canvas.h"
#include "engine/ui_text.h"
#include "playback/media_services.h"
#include "playback/share_panel.h"
#include "playback/share_popup.h"
#include "playback/sound_source.h"
#include "playback/ui_export_video.h"
#include "playback/ui_photo.h"
#include "ui/button.h"

namespace {

// Steps a headless stage by hand and follows a photo from the shutter to a share request, then
// drives the share panel and the share popup. Calls that would leave the program (share sheet,
// clipboard, folder opener, saving, theme choice) are replaced by lambdas or a small script whose
// record the tests compare. Event handlers are added in SetUp or during a test under the fixture's
// own pointer and a key, and TearDown removes them by the same pair. The last two groups check
// share texts fetched from the local server and the overlays MediaServices gives each scene.
std::tm At(int day, int month, int year, int h, int m, int s) {
  std::tm t{};
  t.tm_mday = day;
  // std::tm counts months from 0 and years from 1900, so 5 March 2021 is stored as month 2 and
  // year 121.
  t.tm_mon = month - 1;
  t.tm_year = year - 1900;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  return t;
}

// Pins the order (day, month, year, then time), the padding to two digits and the month counted
// from 1. A stored month of 2 has to print as 03, and midnight as 00-00-00.
TEST(PhotoName, DayMonthYearHourMinuteSecond) {
  EXPECT_EQ(UIPhoto::PhotoName(At(5, 3, 2021, 14, 7, 9)), "Screenshot05-03-2021-14-07-09.png");
  EXPECT_EQ(UIPhoto::PhotoName(At(31, 12, 1999, 23, 59, 59)), "Screenshot31-12-1999-23-59-59.png");
  EXPECT_EQ(UIPhoto::PhotoName(At(1, 1, 2030, 0, 0, 0)), "Screenshot01-01-2030-00-00-00.png");
}

class Photo : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    node = Eng().CreateNode("PhotoButton");
    node->AddComponent<SoundSource>(nullptr);
    flash = Eng().CreateNode("Flash");
    photo = node->AddComponent<UIPhoto>();
    photo->screenShot = scenario->screenshot;
    photo->flash = flash;
    // The folder is only named here, not created, so the first photo has to make it. The
    // failing-write test relies on the path still being free.
    photo->folder = dir.path() / "Pictures";
    // Reads the fixture's clock at the moment of the call, so a test changes the next photo's name
    // by changing `clock`.
    photo->now = [this] { return clock; };
    // Keeps the request instead of opening a share sheet. The size of `shared` therefore tells how
    // many times sharing was offered, and when.
    photo->openShareSheet = [this](const platform::ShareRequest& r) { shared.push_back(r); };
    Events::OnLoading.Add(this, "test", [this](bool on) { loading.push_back(on); });
    Step();
  }
  // The handler captures this fixture, so it has to be gone before the fixture is destroyed; a
  // later OnLoading would otherwise call into a dead object.
  void TearDown() override {
    Events::OnLoading.Remove(this, "test");
    StageTest::TearDown();
  }
  // Steps whole frames until their sum reaches `seconds`. A time that isn't a multiple of kFrame
  // runs over by less than one frame, so checks close to a deadline need some slack.
  void Wait(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) Step();
  }

  platform_test::TempDir dir;
  engine::Node* node = nullptr;
  engine::Node* flash = nullptr;
  UIPhoto* photo = nullptr;
  std::tm clock = At(5, 3, 2021, 14, 7, 9);
  std::vector<platform::ShareRequest> shared;
  // Each value OnLoading carried, in order: {true} means the overlay is still up, {true, false}
  // that it came and went once.
  std::vector<bool> loading;
};

TEST_F(Photo, FlashShutterFileThenTheShareSheetTwoSecondsLater) {
  ASSERT_TRUE(photo->screenShot);
  photo->TakePhoto();
  EXPECT_TRUE(flash->ActiveSelf());
  // Long enough for the flash to go off and the file to be written, yet far short of the two
  // seconds after which the share sheet opens.
  Wait(0.12);
  EXPECT_FALSE(flash->ActiveSelf());
  const auto file = dir.path() / "Pictures" / "Screenshot05-03-2021-14-07-09.png";
  ASSERT_TRUE(std::filesystem::exists(file));
  auto image = engine::Image::DecodeFile(file.string());
  ASSERT_TRUE(image);
  // The picture takes its size from the screenshot's thumbnail resolution, so the expectation
  // follows the scenario instead of fixed numbers.
  EXPECT_EQ(image->Width(), scenario->screenshot->thumbRes.width);
  EXPECT_EQ(image->Height(), scenario->screenshot->thumbRes.height);
  EXPECT_EQ(loading, std::vector<bool>{true});
  EXPECT_TRUE(shared.empty());
  // Together with the first 0.12 s this makes 2.12 s, just past the share delay.
  Wait(2.0);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(loading, (std::vector<bool>{true, false}));
  EXPECT_EQ(shared[0].subject, "Mirel World");
  EXPECT_EQ(shared[0].title, "¡Compartí esta escena de Mirel World!");
  EXPECT_EQ(shared[0].text, "¡Mirá la escena que creé en Mirel World!");
  EXPECT_EQ(shared[0].files, std::vector<std::filesystem::path>{file});

  // A photo in the same second takes the same name; a later one a new name, and only the
  // newest is offered.
  photo->TakePhoto();
  // 2.2 s covers a whole photo, from flash to share request, so the next one starts with no
  // earlier one pending.
  Wait(2.2);
  // One second on: the name ends in 07-10 instead of 07-09.
  clock.tm_sec = 10;
  photo->TakePhoto();
  Wait(2.2);
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_EQ(shared[2].files,
            std::vector<std::filesystem::path>{dir.path() / "Pictures" / "Screenshot05-03-2021-14-07-10.png"});
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path() / "Pictures")) ++files;
  // Three photos but two names: the second photo replaced the first one's file.
  EXPECT_EQ(files, 2);
}

TEST_F(Photo, APhotoThatCannotBeWrittenSharesNothingAndTheOverlayStillGoes) {
  // An ordinary file holding the folder's name makes the write fail. The temporary stream closes
  // at the end of the statement, so the file is there before the photo is taken.
  std::ofstream(dir.path() / "Pictures") << "a file where the folder should be";
  photo->TakePhoto();
  Wait(0.2);
  EXPECT_EQ(loading, std::vector<bool>{true});
  Wait(2.0);
  // The overlay leaves on the same schedule as after a good photo; a failure that skipped this
  // step would leave the user behind it.
  EXPECT_EQ(loading, (std::vector<bool>{true, false}));
  EXPECT_TRUE(shared.empty());
  EXPECT_FALSE(photo->LastPhoto());
}

// --- the share panel ---

class Sheet : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    engine::Node* overlays = Eng().CreateNode("Overlays");
    overlays->AddComponent<engine::Canvas>();
    sheet = SharePanel::Build(overlays);
    // Returning true reports a successful copy, which the panel turns into its status text. The
    // text is kept so that the copied path can be compared.
    sheet->actions.clipboard = [this](const std::string& text) {
      clipboard = text;
      return true;
    };
    std::filesystem::create_directories(dir.path() / "Pictures");
    photo = dir.path() / "Pictures" / "Screenshot05-03-2021-14-07-09.png";
    // The tests compare only the path and never decode the picture, so a few letters are enough.
    std::ofstream(photo) << "png";
    request.title = "Compartí tu historia";
    request.text = "Hice esta historia";
    request.files = {photo};
    Step();
  }
  void TearDown() override {
    // Runs for tests without a gate handler too, so no adult's answer can carry over into the next
    // test.
    Events::OnParentalGate.Remove(this, "gate");
    StageTest::TearDown();
  }
  // Stands in for the adult at the parental gate.
  void GateAnswers(bool correct) {
    // Answers within the event call itself and hands `next` back with the verdict, so the panel's
    // state is settled when ShowBehindGate returns.
    Events::OnParentalGate.Add(this, "gate", [correct](const Events::GateCallback& onDone, const Events::Action& next) {
      onDone(correct, next);
    });
  }

  platform_test::TempDir dir;
  SharePanel* sheet = nullptr;
  std::filesystem::path photo;
  platform::ShareRequest request;
  std::string clipboard;
};

TEST_F(Sheet, OpensOnlyPastTheParentalGate) {
  EXPECT_FALSE(sheet->IsOpen());
  sheet->ShowBehindGate(request);  // nobody at the gate: nothing opens
  EXPECT_FALSE(sheet->IsOpen());
  GateAnswers(false);
  sheet->ShowBehindGate(request);
  EXPECT_FALSE(sheet->IsOpen());
  // The refusing handler goes first, so that the accepting one alone answers the next request.
  Events::OnParentalGate.Remove(this, "gate");
  GateAnswers(true);
  sheet->ShowBehindGate(request);
  ASSERT_TRUE(sheet->IsOpen());
  EXPECT_EQ(sheet->title->text, "Compartí tu historia");
  EXPECT_EQ(sheet->path->text, photo.string());
}

TEST_F(Sheet, CopiesThePathOpensTheFolderAndCloses) {
  auto args = dir.path() / "args";
  auto opener = dir.path() / "opener";
  // The script writes its first argument, without a newline, into the args file, which shows which
  // folder the panel passed on. The stream closes at the end of the statement, before the script
  // is made executable and run.
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << args.string() << "'\n";
  ::chmod(opener.c_str(), 0755);
  sheet->actions.opener = {opener.string()};
  sheet->Show(request);
  sheet->CopyPath();
  EXPECT_EQ(clipboard, photo.string());
  EXPECT_EQ(sheet->status->text, SharePanel::kCopied);
  sheet->OpenFolder();
  EXPECT_EQ(sheet->status->text, SharePanel::kOpened);
  std::string opened;
  // The opener is a separate process, so its output may come after OpenFolder has returned. Polls
  // up to 200 times 10 ms, about two seconds.
  for (int i = 0; i < 200 && opened.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Opened afresh on each pass: while the file is missing or still empty, getline leaves
    // `opened` empty and the loop goes on.
    std::ifstream in(args);
    std::getline(in, opened);
  }
  // The folder holding the photo is opened, not the photo itself.
  EXPECT_EQ(opened, (dir.path() / "Pictures").string());
  sheet->Close();
  EXPECT_FALSE(sheet->IsOpen());

  // Failures are said on the panel, not hidden.
  sheet->actions.clipboard = nullptr;
  sheet->actions.opener = {"/nonexistent/opener"};
  sheet->Show(request);
  sheet->CopyPath();
  EXPECT_EQ(sheet->status->text, SharePanel::kNotCopied);
  sheet->OpenFolder();
  EXPECT_EQ(sheet->status->text, SharePanel::kNotOpened);
  sheet->Show(platform::ShareRequest{});  // nothing to share
  sheet->CopyPath();
  EXPECT_EQ(sheet->status->text, SharePanel::kNotCopied);
}

// --- the share popup ---

class Popup : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    panel = Eng().CreateNode("SharePopup");
    popup = panel->AddComponent<SharePopup>();
    popup->panel = panel;
    popup->isLogged = [this] { return logged; };
    popup->deleteFromDefaultTheme = [this] { steps.push_back("delete from default"); };
    popup->selectLastTheme = [this] { steps.push_back("select last"); };
    popup->setDefaultTheme = [this] { steps.push_back("select default"); };
    // Calls `done` before returning, so everything that follows a save has been recorded by the
    // time Ok or Later returns. `saves` decides the outcome.
    popup->saveFilm = [this](std::function<void(bool)> done) {
      steps.push_back("save");
      done(saves);
    };
    Events::ChangeMainState.Add(this, "test", [this](Data::MainMenuStates s) {
      steps.push_back("state " + std::to_string(int(s)));
    });
    Events::OnSimplePopup.Add(this, "test", [this](const std::string& title, const std::string& text) {
      steps.push_back("popup " + title + " " + text);
    });
    Step();
  }
  void TearDown() override {
    Events::ChangeMainState.Remove(this, "test");
    Events::OnSimplePopup.Remove(this, "test");
    StageTest::TearDown();
  }

  engine::Node* panel = nullptr;
  SharePopup* popup = nullptr;
  bool logged = true, saves = true;
  // One shared record for callbacks and events, so comparing it checks their order as well as
  // their presence.
  std::vector<std::string> steps;
};

TEST_F(Popup, AnswersFileTheStoryAndMoveOn) {
  EXPECT_FALSE(panel->ActiveSelf());
  Events::OnShareToMirel.Invoke();
  EXPECT_TRUE(panel->ActiveSelf());
  const std::string myStories = "state " + std::to_string(int(Data::MainMenuStates::MY_SOTIRES));
  struct Case {
    const char* what;
    bool logged;
    bool now;
    std::vector<std::string> steps;
    std::string level;  // the app state goes back to the main menu for a main-menu state
  } cases[] = {
      {"now, signed in", true, true, {"delete from default", "save", myStories}, "MainMenu"},
      {"now, signed out: saved here, then the sign-in screen", false, true, {"select last", "save"}, "Login"},
      {"later", true, false, {"select default", "save", myStories}, "MainMenu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    steps.clear();
    // Emptied so that a level left by the previous case can't satisfy this one.
    data->levelName.clear();
    logged = c.logged;
    // Each answer closes the popup, so every case has to open it again.
    Events::OnShareToMirel.Invoke();
    c.now ? popup->Ok() : popup->Later();
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(data->levelName, c.level);
    EXPECT_FALSE(panel->ActiveSelf());
  }
}

TEST_F(Popup, AFailedSaveIsReportedNotShownAsDone) {
  saves = false;
  for (bool signedIn : {true, false}) {
    logged = signedIn;
    steps.clear();
    data->levelName.clear();
    Events::OnShareToMirel.Invoke();
    popup->Ok();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::string("popup ") + SharePopup::kSaveFailedTitle + " " + SharePopup::kSaveFailedText);
    // After a failed save there is no move to the menu or to the sign-in screen, whether signed in
    // or not.
    EXPECT_TRUE(data->levelName.empty());
    EXPECT_TRUE(panel->ActiveSelf()) << "still there to try again";
  }
  steps.clear();
  // Needs no new opening event, since the failed Ok left the popup up. `logged` is still false
  // here from the loop's last pass.
  popup->Later();
  EXPECT_EQ(steps.back(), std::string("popup ") + SharePopup::kSaveFailedTitle + " " + SharePopup::kSaveFailedText);
}

// --- the share texts from the backend ---

TEST(PhotoShareTexts, TheBackendsTextsReplaceTheDefaults) {
  backend_test::BackendEnv env;
  BackendConfig config;
  backend_test::RequireBackend(&env, &config);
  backend_test::TestApp app(config);
  UIPhoto* photo = app.engine.CreateNode("Photo")->AddComponent<UIPhoto>();
  app.engine.Step(0.01);
  EXPECT_EQ(photo->share.subject, "Mirel World");  // until the record arrives
  // The changed subject is the sign that the record has arrived; title and text are then read with
  // no further wait.
  ASSERT_TRUE(app.Until([&] { return photo->share.subject != "Mirel World"; }));
  EXPECT_EQ(photo->share.subject, "¡Mirá la escena que hice!");
  EXPECT_EQ(photo->share.title, "Compartí tu escena");
  EXPECT_EQ(photo->share.text, "Hice esta escena en Historias. ¡Descargá la app y creá la tuya!");
}

}  // namespace

// --- the overlays the wiring gives each scene ---

namespace {

class MediaOverlays : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    ::setenv("HOME", dir.path().string().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").string().c_str(), 1);
    // Built after HOME and XDG_CONFIG_HOME point into the temporary folder, so that photos and
    // videos land there and not in the real home.
    media = std::make_unique<MediaServices>(stage_test::Assets(), nullptr);
    for (const char* name : {"Game", "Player"}) {
      // Scenes are built only when loaded, so the lambda runs after this loop has ended. It copies
      // `name`, which points to a string literal and so stays valid.
      Eng().Scenes().Register(name, [this, name](engine::Engine& e) {
        engine::Node* overlays = e.CreateNode("Overlays");
        overlays->AddComponent<engine::Canvas>();
        media->BuildOverlays(e, *overlays);
        if (std::string(name) == "Game") StageScenes::BuildGame(e);
        else StageScenes::BuildPlayer(e);
      });
    }
  }
  void TearDown() override {
    StageTest::TearDown();
    // Put back only if it was set at the start, after the stage that used the temporary one is
    // torn down.
    if (home) ::setenv("HOME", home->c_str(), 1);
  }
  void Load(const char* name) {
    Eng().Scenes().LoadScene(name);
    Step();
    Step();
  }

  // Member initializers run before SetUp, so this catches the original HOME. getenv gives null for
  // an unset variable, which must not reach the string constructor.
  std::optional<std::string> home = std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
  platform_test::TempDir dir;
  std::unique_ptr<MediaServices> media;
};

TEST_F(MediaOverlays, TheFilmMakerTakesPhotosAndThePlayerExports) {
  Load("Game");
  EXPECT_TRUE(Eng().FindComponent<SharePanel>(true));
  EXPECT_TRUE(Eng().FindComponent<SharePopup>(true));
  EXPECT_TRUE(Eng().FindComponent<UIExportVideo>(true));
  EXPECT_FALSE(Eng().FindRecursive("ExportVideoButton") && Eng().FindRecursive("ExportVideoButton")->GetComponent<ui::Button>());
  UIPhoto* photo = Eng().FindComponent<UIPhoto>(true);
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->folder, dir.path() / "Pictures");
  // Goes through the button's click instead of calling TakePhoto, so the wiring between the two is
  // covered as well.
  photo->GetComponent<ui::Button>()->onClick.Invoke();
  for (int i = 0; i < 20; ++i) Step();
  ASSERT_TRUE(photo->LastPhoto());
  EXPECT_EQ(photo->LastPhoto()->parent_path(), dir.path() / "Pictures");

  Load("Player");
  // Loading the player also has to drop the film maker's overlays, or its photo component would
  // still be found.
  EXPECT_FALSE(Eng().FindComponent<UIPhoto>(true));
  engine::Node* button = Eng().FindRecursive("ExportVideoButton");
  ASSERT_TRUE(button && button->GetComponent<ui::Button>());
  UIExportVideo* exporter = Eng().FindComponent<UIExportVideo>(true);
  button->GetComponent<ui::Button>()->onClick.Invoke();
  EXPECT_TRUE(exporter->panel->ActiveSelf());
  EXPECT_EQ(exporter->folder, dir.path() / "Pictures");
}

}  // namespace
