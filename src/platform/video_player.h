// Video playback on libmpv's render API, drawn in software into an RGBA frame the engine shows
// as a texture; decodes with no window at all, so headless runs and tests see real frames.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct mpv_handle;
struct mpv_render_context;

namespace platform {

class VideoPlayer {
 public:
  struct Options {
    bool audio = false;    // headless runs and tests play without sound
    int maxWidth = 1280;   // frames are drawn at the video's size, at most this big
    int maxHeight = 720;
    bool loop = false;
    // The app's clock drives the video instead of the wall clock: frames move on only through
    // Advance, Play waits for the first frame and the end comes at the clip's length in app
    // time, so a run on a manual clock shows the same frames at the same steps every time.
    bool appClock = false;
  };

  static std::unique_ptr<VideoPlayer> Create(Options options, std::string* error = nullptr);
  ~VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Starts `address` (a file path or a URL) from its beginning; the player is not prepared until
  // its first frame has been drawn.
  void Play(const std::string& address);
  void Stop();
  void SetPaused(bool paused);
  bool IsPaused() const { return paused_; }
  void SetTime(double seconds);
  double Time() const;
  const std::string& Address() const { return address_; }

  // Main thread, once per app frame: takes mpv's news (prepared, end, error) and the newest
  // frame drawn (on the player's own render thread). True when Frame() changed.
  bool Poll();
  // With appClock: `seconds` of app time have passed; steps to the frame due by then.
  void Advance(double seconds);

  bool IsPrepared() const { return prepared_; }
  bool HasEnded() const { return ended_; }
  const std::string& Error() const { return error_; }
  // Tightly packed RGBA rows, top first; empty before the first frame.
  const std::vector<uint8_t>& Frame() const { return frame_; }
  int FrameWidth() const { return frameWidth_; }
  int FrameHeight() const { return frameHeight_; }
  uint64_t FramesDrawn() const { return framesDrawn_; }

  // Called from Poll, on the main thread.
  std::function<void()> onPrepared;
  std::function<void()> onEndReached;
  std::function<void(const std::string&)> onError;

 private:
  VideoPlayer() = default;
  void Command(std::initializer_list<const char*> args);
  void ReadVideoSize();
  void ProcessEvents();
  bool TakeFrame();
  // appClock: runs mpv's news and takes frames until a new frame came (true), or the file
  // ended, failed or took too long.
  bool WaitForFrame(double seconds);
  void Wake();
  void RenderLoop();

  Options options_;
  mpv_handle* mpv_ = nullptr;
  mpv_render_context* render_ = nullptr;
  // The render thread draws into its own buffer and hands it over under mutex_.
  std::thread renderThread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable frameReady_;
  bool redraw_ = false;
  bool quit_ = false;
  int wantWidth_ = 0, wantHeight_ = 0;
  std::vector<uint8_t> ready_;
  int readyWidth_ = 0, readyHeight_ = 0;
  bool readyFresh_ = false;
  // appClock: where the app's clock stands in the clip, and the time of the frame shown.
  double clock_ = 0.0;
  double shownTime_ = 0.0;
  double frameDuration_ = 1.0 / 30.0;
  double duration_ = 0.0;
  bool endPending_ = false;
  std::string address_;
  std::string error_;
  bool loaded_ = false;
  bool prepared_ = false;
  bool ended_ = false;
  bool paused_ = false;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  std::vector<uint8_t> frame_;
  uint64_t framesDrawn_ = 0;
};

}  // namespace platform
