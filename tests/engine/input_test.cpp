/*
 * Feeds SDL events and injected input to an Input and checks the touch, mouse, key and text state
 * that comes out frame by frame. Events queue up until BeginFrame turns them into the state of one
 * frame, so the tests feed first, begin a frame, then read; the text test lets Engine::Step do
 * this for the engine's own Input. A touch reports Began, then Moved or Stationary, then Ended for
 * one frame before it disappears. Mouse and finger input share this touch list, so the copies SDL
 * synthesizes from one to the other must not count twice.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <SDL.h>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/sdl_backend.h"

using engine::Input;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// SDL gives finger positions as fractions of the window from 0 to 1, not pixels, which is why
// FeedSdlEvent also takes the window size.
SDL_Event Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// The `which` id tells a real mouse from SDL_TOUCH_MOUSEID, the id SDL puts on mouse events it
// makes out of touches.
SDL_Event MouseButton(Uint32 type, Uint32 which, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event MouseMotion(Uint32 which, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

}  // namespace

TEST(InputSdl, FingerEventsBecomePixelsAndSynthesizedMouseIsDropped) {
  Input in;
  in.FeedSdlEvent(Finger(SDL_FINGERDOWN, 7, 1, 0.25f, 0.5f), 800, 600);
  // This is SDL's mouse copy of the finger press above, at the same pixel. Were it accepted, one
  // tap would count as two presses.
  in.FeedSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 200, 300), 800, 600);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  // 0.25 of 800 is 200 and 0.5 of 600 is 300.
  EXPECT_EQ(in.GetTouch(0).position, (Vec2{200, 300}));
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  // SDL called this finger 1, so the reported id is Input's own number and not SDL's.
  EXPECT_EQ(in.GetTouch(0).fingerId, 0);
  EXPECT_TRUE(in.GetMouseButtonDown(0));  // the first touch drives the pointer, once

  in.FeedSdlEvent(Finger(SDL_FINGERMOTION, 7, 1, 0.5f, 0.5f), 800, 600);
  in.FeedSdlEvent(MouseMotion(SDL_TOUCH_MOUSEID, 400, 300), 800, 600);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  // The finger went from 0.25 to 0.5 of the width, which is 0.25 * 800 = 200 pixels.
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{200, 0}));
  EXPECT_EQ(in.MousePosition(), (Vec2{400, 300}));
  EXPECT_FALSE(in.GetMouseButtonDown(0));

  // No event was fed, so the touch stays down, but its phase and delta must not carry over from
  // the frame before.
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(in.GetTouch(0).deltaPosition, (Vec2{0, 0}));

  in.FeedSdlEvent(Finger(SDL_FINGERUP, 7, 1, 0.5f, 0.5f), 800, 600);
  in.FeedSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 400, 300), 800, 600);
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputSdl, RealMouseIsOneFingerAndMouseSynthesizedTouchIsDropped) {
  Input in;
  in.FeedSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 10, 20), 800, 600);
  // The reverse case: SDL_MOUSE_TOUCHID marks a touch made from the mouse. It scales back to the
  // same pixel (10, 20), so only the touch count would reveal a duplicate.
  in.FeedSdlEvent(Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 10 / 800.0f, 20 / 600.0f), 800, 600);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).position, (Vec2{10, 20}));
  EXPECT_TRUE(in.GetMouseButtonDown(0));
}

// Both events are queued before the first BeginFrame. The release has to wait for the next frame,
// or code that polls once a frame would miss a quick click.
TEST(Input, PressAndReleaseInOneFrameAreSeenOnTwoFrames) {
  Input in;
  in.InjectMouseDown({5, 5});
  in.InjectMouseUp({5, 5});
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  in.BeginFrame();
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
}

struct EmulationCase {
  const char* name;
  uint16_t mods;
  // With Ctrl the second finger mirrors the first around the press point: 2 * 100 - 130 = 70 and 2
  // * 100 - 140 = 60. With Shift it stays at (100, 100).
  Vec2 secondAfterDrag;  // press at (100, 100), drag to (130, 140)
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
inline void PrintTo(const EmulationCase& c, std::ostream* os) { *os << c.name; }


class SecondFinger : public ::testing::TestWithParam<EmulationCase> {};

TEST_P(SecondFinger, ModifierDragMakesTwoTouches) {
  const EmulationCase& c = GetParam();
  Input in;
  in.InjectMouseDown({100, 100}, engine::mouse::kLeft, c.mods);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_NE(in.GetTouch(0).fingerId, in.GetTouch(1).fingerId);
  in.InjectMouseMove({130, 140});
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).position, (Vec2{130, 140}));
  EXPECT_EQ(in.GetTouch(1).position, c.secondAfterDrag);
  EXPECT_EQ(in.GetTouch(1).deltaPosition, (c.secondAfterDrag - Vec2{100, 100}));
  // No modifier is passed with the release, yet both touches must end, or the emulated finger
  // would stay down.
  in.InjectMouseUp({130, 140});
  in.BeginFrame();
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondFinger,
                         ::testing::Values(EmulationCase{"ctrl_pinch_mirrors", engine::kModCtrl, {70, 60}},
                                           EmulationCase{"shift_twist_fixed", engine::kModShift, {100, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Input, CtrlFromSdlKeyEventsStartsThePinch) {
  Input in;
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_LCTRL;
  key.key.keysym.mod = KMOD_LCTRL;
  in.FeedSdlEvent(key, 800, 600);
  // SDL mouse button events carry no modifier state, so Input has to remember Ctrl from the key
  // event before it.
  in.FeedSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 0, 50, 50), 800, 600);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 2);
  EXPECT_TRUE(in.GetKeyDown(SDLK_LCTRL));
}

TEST(Input, TextKeysAndPointerOverUIHook) {
  engine::Engine e(std::make_unique<engine::ManualClock>());
  Input& in = e.GetInput();
  in.SetPointerOverUIHook([](Vec2 p) { return p.y > 500; });
  // Both strings arrive before one Step and are joined in order; the first is a multi-byte UTF-8
  // character.
  in.InjectText("ñ");
  in.InjectText("a");
  in.InjectKey(SDLK_BACKSPACE, true);
  in.InjectMouseMove({10, 550});
  e.Step(0.1);
  EXPECT_EQ(in.TextInput(), "ña");
  EXPECT_TRUE(in.GetKeyDown(SDLK_BACKSPACE));
  EXPECT_TRUE(in.IsPointerOverUI());
  // Nothing new is queued. Text and the key-down edge last one frame, while the key itself counts
  // as held because no release came.
  e.Step(0.1);
  EXPECT_EQ(in.TextInput(), "");
  EXPECT_TRUE(in.GetKey(SDLK_BACKSPACE));
  EXPECT_FALSE(in.GetKeyDown(SDLK_BACKSPACE));
}

// The window switches fullscreen on the F11 press only: a held key's repeats would flicker it.
TEST(Input, OnlyAFreshF11PressTogglesFullscreen) {
  // Zero-initialising leaves `repeat` at 0, as SDL sends it for a fresh press.
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F11;
  EXPECT_TRUE(engine::IsFullscreenToggle(key));
  key.key.repeat = 1;
  EXPECT_FALSE(engine::IsFullscreenToggle(key));
  key.key.repeat = 0;
  key.type = SDL_KEYUP;
  EXPECT_FALSE(engine::IsFullscreenToggle(key));
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F10;
  EXPECT_FALSE(engine::IsFullscreenToggle(key));
}
