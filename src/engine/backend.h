// Backend: the seam between the engine loop and a window (SDL) or an offscreen surface (headless).
#pragma once

namespace engine {

class Engine;

// The engine calls PollEvents at the start of every frame and Render at its end; it works with
// no back end at all (unit tests), in which case the screen size is Engine::SetScreenSize's.
//
// PollEvents should: hand every input event to engine.GetInput().FeedSdlEvent(event, Width(),
// Height()) (or inject), report focus changes with engine.NotifyFocus(bool), and report a close
// request with engine.RequestQuit(). It must not block.
// Render draws the world through its cameras (Camera::AllActive) and presents it; it may skip
// a frame that would look exactly like the one on screen, and returns whether it drew.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void PollEvents(Engine& engine) = 0;
  virtual bool Render(Engine& engine) = 0;
  // Blocks until an input event is queued or `seconds` pass (an idle loop's nap).
  virtual void WaitEvents(double seconds);
  // Whether presenting waits for the display's refresh (as the driver reports it), and that
  // refresh rate in Hz (0: unknown).
  virtual bool HasVsync() const { return false; }
  virtual int RefreshRate() const { return 0; }
  // Size of the render target in pixels (the same units as pointer positions).
  virtual int Width() const = 0;
  virtual int Height() const = 0;
};

}  // namespace engine
