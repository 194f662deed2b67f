// Video playback on libmpv's render API, drawn in software into an RGBA frame the engine shows
// as a texture; decodes with no window at all, so headless runs and tests see real frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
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

  // Main thread, once per app frame: takes mpv's news (prepared, end, error) and draws a new
  // frame when one is due. True when Frame() changed.
  bool Poll();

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

  Options options_;
  mpv_handle* mpv_ = nullptr;
  mpv_render_context* render_ = nullptr;
  std::atomic<bool> redraw_{false};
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
