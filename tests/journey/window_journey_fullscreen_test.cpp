// F11 in a real X window under a window manager (openbox): the app's window fills the screen with
// its picture scaled up, and a second F11 gives the window back at its own size.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "window_journey.h"
#include "window_journey_fixture.h"

namespace {

using journey::Box;

// The screen is larger than the window, so full screen is a change of size.
class FullScreenJourney : public journey::WindowJourney {
 protected:
  FullScreenJourney() {
    screenWidth = 1600;
    screenHeight = 900;
  }
  // Output of a command run against the journey's X server.
  std::string Output(const std::string& command) const {
    std::string text;
    if (FILE* pipe = ::popen(("DISPLAY=" + x.Display() + " " + command + " 2>/dev/null").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
      ::pclose(pipe);
    }
    return text;
  }
  // Where the focused window stands on the screen: x, y, width, height (xwininfo's absolute
  // corner: xdotool's position of a window in a manager's frame is off by the frame's title).
  Box FocusedWindow() const {
    const std::string id = Output("xdotool getactivewindow");
    if (id.empty()) return {};
    std::istringstream lines(Output("xwininfo -id " + std::to_string(std::atol(id.c_str()))));
    Box box;
    for (std::string line; std::getline(lines, line);) {
      const size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string key = line.substr(0, colon);
      const int value = std::atoi(line.c_str() + colon + 1);
      if (key.find("Absolute upper-left X") != std::string::npos) box.x = value;
      if (key.find("Absolute upper-left Y") != std::string::npos) box.y = value;
      if (key == "  Width") box.w = value;
      if (key == "  Height") box.h = value;
    }
    return box;
  }
  // The focused window once it has `width` (a hang guard of 20 s: the manager answers at once).
  Box WindowOfWidth(int width) const {
    Box box;
    for (int i = 0; i < 1000 && (box = FocusedWindow()).w != width; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return box;
  }
  // The X screen's `box`, scaled to 1280x720 (nearest pixel), as the app draws its picture.
  static engine::Image Unscaled(const engine::Image& screen, Box box) {
    engine::Image out(1280, 720);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) out.SetPixel(x, y, screen.GetPixel(box.x + x * box.w / 1280, box.y + y * box.h / 720));
    return out;
  }
};

const Box kIntroTitle{470, 165, 340, 95};   // "Historias"
const Box kStartButton{480, 442, 320, 88};  // "¡Empezar!"

TEST_F(FullScreenJourney, F11ThroughTheWindowManagerFillsTheScreenWithThePictureScaledAndGivesTheWindowBack) {
  UseSharedServer();
  if (HasFatalFailure()) return;
  journey::Child manager;
  ASSERT_TRUE(manager.Start({"openbox"}, {"DISPLAY=" + x.Display()}, dir / "openbox.log"));
  for (int i = 0; i < 500 && Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_NE(Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id"), std::string::npos) << "openbox did not start";
  journey::Child app;
  Start(app, "fullscreen",
        "wait 1\n"
        "screenshot " + Shot("windowed") + "\n"
        "waitclick 120\n"  // F11, then a click
        "wait 1\n"
        "screenshot " + Shot("full") + "\n"
        "waitclick 120\n"  // F11 again, then a click
        "wait 1\n"
        "screenshot " + Shot("back") + "\n"
        "waitclick 120\n");  // the window stays while the test looks
  if (HasFatalFailure()) return;
  ASSERT_TRUE(journey::WaitForFile(Shot("windowed"), app)) << Log("fullscreen");
  const Box windowed = WindowOfWidth(1280);  // once the manager has given it the focus
  EXPECT_EQ(windowed.w, 1280);
  EXPECT_EQ(windowed.h, 720);
  const auto before = x.Screen();
  ASSERT_TRUE(before.has_value());

  ASSERT_TRUE(Key("F11"));
  const Box full = WindowOfWidth(1600);
  EXPECT_EQ(full.x, 0);
  EXPECT_EQ(full.y, 0);
  EXPECT_EQ(full.w, 1600);
  EXPECT_EQ(full.h, 900);
  ASSERT_TRUE(Click(40, 860));  // the grass in the corner
  ASSERT_TRUE(journey::WaitForFile(Shot("full"), app)) << Log("fullscreen");
  const auto whole = x.Screen();
  ASSERT_TRUE(whole.has_value());

  ASSERT_TRUE(Key("F11"));
  const Box back = WindowOfWidth(1280);
  EXPECT_EQ(back.h, 720);
  ASSERT_TRUE(Click(back.x + 40, back.y + 680));
  ASSERT_TRUE(journey::WaitForFile(Shot("back"), app)) << Log("fullscreen");
  const auto after = x.Screen();
  ASSERT_TRUE(after.has_value());
  ASSERT_TRUE(Click(back.x + 40, back.y + 680));
  ASSERT_EQ(app.Wait(), 0) << Log("fullscreen");

  // Drawn on the X screen: the intro in the window, then the same picture over the whole
  // screen, then in the window again.
  for (const auto& [shot, box, name] : {std::tuple{&*before, windowed, "windowed"}, std::tuple{&*whole, full, "full"},
                                        std::tuple{&*after, back, "back"}}) {
    const engine::Image picture = Unscaled(*shot, box);
    EXPECT_TRUE(journey::MatchesReference(picture, "intro_title", kIntroTitle, dir, false, 6, 0.08, false)) << name;
    EXPECT_TRUE(journey::MatchesReference(picture, "intro_start", kStartButton, dir, false, 6, 0.08, false)) << name;
  }
  // Outside the window the screen shows no sky while windowed; full screen has it to the corners.
  EXPECT_GT(journey::ShareNear(*whole, Box{1560, 0, 40, 40}, {140, 206, 255, 255}, 40), 0.8);
  EXPECT_LT(journey::ShareNear(*before, Box{1560, 0, 40, 40}, {140, 206, 255, 255}, 40), 0.2);
}

}  // namespace
