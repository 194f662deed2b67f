// Frame pacing decisions on a simulated clock: the cap, vsync that works and vsync that does
// not, naps when nothing changes, and what wakes a nap early.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/frame_pacer.h"

using engine::FramePacer;

namespace {

// Runs `frames` frames that each take `cost` seconds (a present that waits for vsync takes
// `present` on top), sleeping as planned; returns the frames per second reached.
struct Sim {
  FramePacer pacer;
  double now = 10.0;
  FramePacer::Frame frame{0, true, false, std::nullopt, 60, false, 60};
  double cost = 0.002;
  double present = 0.0;
  FramePacer::Plan last;

  double Run(int frames) {
    const double start = now;
    for (int i = 0; i < frames; ++i) {
      now += cost;
      if (present > 0 && frame.drew) now = std::max(now, std::ceil(now / present) * present);
      frame.now = now;
      last = pacer.Decide(frame);
      now += last.seconds;
    }
    return frames / (now - start);
  }
};

}  // namespace

TEST(FramePacer, CapsFramesWithoutVsync) {
  struct Case {
    int maxFps;
    double cost;
    double fpsMin, fpsMax;
  };
  const Case cases[] = {
      {60, 0.002, 59, 61},   // light frames wait out the rest of each 1/60 s
      {30, 0.002, 29, 31},   // the cap is a setting
      {60, 0.030, 32, 34},   // a slow frame is not made slower, nor caught up later
      {0, 0.002, 490, 510},  // no cap: as fast as the frames go
  };
  for (const Case& c : cases) {
    Sim s;
    s.frame.maxFps = c.maxFps;
    s.cost = c.cost;
    const double fps = s.Run(120);
    EXPECT_GE(fps, c.fpsMin) << c.maxFps << " " << c.cost;
    EXPECT_LE(fps, c.fpsMax) << c.maxFps << " " << c.cost;
  }
}

TEST(FramePacer, WorkingVsyncPacesAloneAndAFakeOneGetsTheCap) {
  Sim real;
  real.frame.vsync = true;
  real.present = 1.0 / 60;
  EXPECT_NEAR(real.Run(120), 60.0, 1.0);
  EXPECT_FALSE(real.pacer.VsyncDisproved());
  EXPECT_EQ(real.last.seconds, 0.0);

  // Presents that return at once (a virtual X server): found out within a second, then capped.
  Sim fake;
  fake.frame.vsync = true;
  fake.Run(40);
  EXPECT_TRUE(fake.pacer.VsyncDisproved());
  EXPECT_NEAR(fake.Run(120), 60.0, 1.0);

  // A 144 Hz display with working vsync keeps its rate rather than the cap.
  Sim fast;
  fast.frame.vsync = true;
  fast.frame.refreshRate = 144;
  fast.present = 1.0 / 144;
  EXPECT_NEAR(fast.Run(288), 144.0, 2.0);
  EXPECT_FALSE(fast.pacer.VsyncDisproved());
}

TEST(FramePacer, NapsWhenNothingChangesAndWakesForTimersAndInput) {
  Sim s;
  s.Run(10);
  s.frame.drew = false;
  s.Run(29);  // just under half a second: still busy, at the cap
  EXPECT_FALSE(s.last.napping);
  s.Run(5);
  EXPECT_TRUE(s.last.napping);
  EXPECT_DOUBLE_EQ(s.last.seconds, 0.1);
  EXPECT_LT(s.Run(20), 11.0);  // about ten frames a second while idle

  s.frame.timerIn = 0.03;  // a timed call soon: the nap ends for it
  s.Run(1);
  EXPECT_DOUBLE_EQ(s.last.seconds, 0.03);
  s.frame.timerIn = -0.5;  // overdue
  s.Run(1);
  EXPECT_DOUBLE_EQ(s.last.seconds, 0.0);
  s.frame.timerIn.reset();

  s.frame.inputBusy = true;  // the user is doing something: full rate at once
  s.Run(1);
  EXPECT_FALSE(s.last.napping);
  s.frame.inputBusy = false;
  s.Run(1);
  EXPECT_FALSE(s.last.napping);  // and for a while after
}

TEST(FramePacer, ScriptedRunsNeverNap) {
  Sim s;
  s.pacer = FramePacer(FramePacer::Settings{.idle = false});
  s.frame.drew = false;
  EXPECT_NEAR(s.Run(120), 60.0, 1.0);
  EXPECT_FALSE(s.last.napping);
}
