#include "platform/video_player.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cmath>

#include "platform/log.h"

namespace platform {

std::unique_ptr<VideoPlayer> VideoPlayer::Create(Options options, std::string* error) {
  // libmpv refuses to start unless numbers are read the C way.
  std::setlocale(LC_NUMERIC, "C");
  mpv_handle* mpv = mpv_create();
  if (!mpv) {
    if (error) *error = "cannot create the video player";
    return nullptr;
  }
  // A plain decoder: no configuration files, scripts, key bindings or downloader helpers, and
  // nothing but what the app hands it.
  const std::pair<const char*, const char*> settings[] = {
      {"config", "no"},        {"load-scripts", "no"},   {"ytdl", "no"},
      {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"osc", "no"},
      {"terminal", "no"},      {"vo", "libmpv"},         {"hwdec", "no"},
      {"idle", "yes"},         {"keep-open", "no"},      {"network-timeout", "10"},
      {"sub-auto", "no"},      {"audio-display", "no"},  {"osd-level", "0"},
      {"ao", options.audio ? "auto" : "null"},
      {"loop-file", options.loop && !options.appClock ? "inf" : "no"},
      // On the app's clock the player stands paused; Advance steps it frame by frame.
      {"pause", options.appClock ? "yes" : "no"},
  };
  for (const auto& [name, value] : settings) mpv_set_option_string(mpv, name, value);
  if (!options.audio) mpv_set_option_string(mpv, "aid", "no");
  mpv_request_log_messages(mpv, "error");
  if (mpv_initialize(mpv) < 0) {
    mpv_terminate_destroy(mpv);
    if (error) *error = "cannot start the video player";
    return nullptr;
  }
  mpv_render_context* render = nullptr;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  if (mpv_render_context_create(&render, mpv, params) < 0) {
    mpv_terminate_destroy(mpv);
    if (error) *error = "the video player has no software renderer";
    return nullptr;
  }
  std::unique_ptr<VideoPlayer> player(new VideoPlayer());
  player->options_ = options;
  player->mpv_ = mpv;
  player->render_ = render;
  // Drawing a frame (colour conversion, scaling) takes milliseconds: it happens on a thread of
  // its own, so the app's frame only swaps buffers.
  player->renderThread_ = std::thread([p = player.get()] { p->RenderLoop(); });
  // Called on one of mpv's threads: it only wakes the render thread.
  mpv_render_context_set_update_callback(
      render, [](void* self) { static_cast<VideoPlayer*>(self)->Wake(); }, player.get());
  return player;
}

VideoPlayer::~VideoPlayer() {
  if (renderThread_.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    renderThread_.join();
  }
  if (render_) mpv_render_context_free(render_);
  if (mpv_) mpv_terminate_destroy(mpv_);
}

void VideoPlayer::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    redraw_ = true;
  }
  wake_.notify_one();
}

// Only mpv_render_* calls here: the render thread must never wait for mpv's core.
void VideoPlayer::RenderLoop() {
  std::vector<uint8_t> back, scratch;
  bool pending = false;
  bool owed = false;  // a frame taken before its size was known, not handed over yet
  int handedWidth = 0, handedHeight = 0;
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return quit_ || redraw_; });
    if (quit_) return;
    redraw_ = false;
    const int w = wantWidth_, h = wantHeight_;
    lock.unlock();
    pending |= (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) != 0;
    bool drew = false;
    auto render = [&](int rw, int rh, std::vector<uint8_t>& into) {
      int size[2] = {rw, rh};
      size_t stride = size_t(rw) * 4;
      into.resize(stride * size_t(rh));
      char format[] = "rgb0";
      // The render thread must not wait for the video frame's display time either: the next
      // app frame shows it soon enough.
      int block = 0;
      mpv_render_param params[] = {
          {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
          {MPV_RENDER_PARAM_SW_SIZE, size},
          {MPV_RENDER_PARAM_SW_FORMAT, format},
          {MPV_RENDER_PARAM_SW_STRIDE, &stride},
          {MPV_RENDER_PARAM_SW_POINTER, into.data()},
          {MPV_RENDER_PARAM_INVALID, nullptr},
      };
      if (mpv_render_context_render(render_, params) < 0) return false;
      // The fourth byte is left undefined by the renderer; the picture is opaque.
      for (size_t i = 3; i < into.size(); i += 4) into[i] = 255;
      return true;
    };
    if (pending && (w <= 0 || h <= 0)) {
      // A file's first frame can come before its size is known (the main thread reads that).
      // It is taken at once, at a stand-in size and handed over to nobody: mpv waits only a
      // short while for a frame to be taken, then counts it shown and may send it again, which
      // would be handed over as one more frame. Once the size is known it is drawn from mpv's current
      // frame (the size change wakes us).
      pending = false;
      owed = render(64, 64, scratch);
    } else if ((pending || owed) && w > 0 && h > 0) {
      // A redraw of the frame already handed over is drawn (mpv waits for it) but not handed
      // over again: one new picture per video frame, so the app's clock counts real frames.
      mpv_render_frame_info info{};
      mpv_render_param ask = {MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info};
      const bool known = mpv_render_context_get_info(render_, ask) >= 0;
      const bool repeat = known && (info.flags & (MPV_RENDER_FRAME_INFO_REDRAW | MPV_RENDER_FRAME_INFO_REPEAT));
      const bool sameSize = w == handedWidth && h == handedHeight;
      if (render(w, h, back)) drew = owed || !(repeat && sameSize);
      pending = owed = false;
    }
    lock.lock();
    if (drew) {
      handedWidth = w;
      handedHeight = h;
      std::swap(back, ready_);
      readyWidth_ = w;
      readyHeight_ = h;
      readyFresh_ = true;
      frameReady_.notify_all();
    }
  }
}

void VideoPlayer::Command(std::initializer_list<const char*> args) {
  std::vector<const char*> argv(args);
  argv.push_back(nullptr);
  mpv_command_async(mpv_, 0, argv.data());
}

void VideoPlayer::Play(const std::string& address) {
  address_ = address;
  error_.clear();
  loaded_ = prepared_ = ended_ = endPending_ = false;
  paused_ = false;
  clock_ = shownTime_ = duration_ = 0.0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    readyFresh_ = false;
    // Each file's first frame waits for its own size.
    wantWidth_ = wantHeight_ = 0;
  }
  if (!options_.appClock) mpv_set_property_string(mpv_, "pause", "no");
  Command({"loadfile", address.c_str(), "replace"});
  // On the app's clock the first frame is there before the app's next frame, whatever the
  // machine's speed.
  if (options_.appClock && !WaitForFrame(10.0) && error_.empty() && !ended_)
    Log::Warning("VideoPlayer: " + address_ + " showed no picture within 10 s");
}

void VideoPlayer::Stop() {
  loaded_ = prepared_ = false;
  Command({"stop"});
}

void VideoPlayer::SetPaused(bool paused) {
  paused_ = paused;
  if (!options_.appClock) mpv_set_property_string(mpv_, "pause", paused ? "yes" : "no");
}

void VideoPlayer::SetTime(double seconds) {
  if (!loaded_) return;  // a new file starts at 0 anyway
  seconds = seconds < 0 ? 0.0 : seconds;
  std::string at = std::to_string(seconds);
  if (!options_.appClock) {
    Command({"seek", at.c_str(), "absolute"});
    return;
  }
  const char* argv[] = {"seek", at.c_str(), "absolute+exact", nullptr};
  mpv_command(mpv_, argv);
  clock_ = shownTime_ = seconds;
  ended_ = endPending_ = false;
  WaitForFrame(2.0);
}

double VideoPlayer::Time() const {
  double t = 0;
  if (mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &t) < 0) return 0;
  return t;
}

void VideoPlayer::ReadVideoSize() {
  int64_t w = 0, h = 0;
  mpv_get_property(mpv_, "dwidth", MPV_FORMAT_INT64, &w);
  mpv_get_property(mpv_, "dheight", MPV_FORMAT_INT64, &h);
  if (w <= 0 || h <= 0) return;
  double scale = std::min({1.0, double(options_.maxWidth) / double(w), double(options_.maxHeight) / double(h)});
  const int fw = std::max(2, int(double(w) * scale)) & ~1;
  const int fh = std::max(2, int(double(h) * scale)) & ~1;
  double fps = 0.0, length = 0.0;
  if (mpv_get_property(mpv_, "container-fps", MPV_FORMAT_DOUBLE, &fps) >= 0 && fps > 1.0 && fps < 1000.0)
    frameDuration_ = 1.0 / fps;
  if (mpv_get_property(mpv_, "duration", MPV_FORMAT_DOUBLE, &length) >= 0 && std::isfinite(length))
    duration_ = length;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wantWidth_ = fw;
    wantHeight_ = fh;
    redraw_ = true;  // a frame that waited for the size is drawn now
  }
  wake_.notify_one();
}

void VideoPlayer::ProcessEvents() {
  while (true) {
    mpv_event* event = mpv_wait_event(mpv_, 0);
    if (!event || event->event_id == MPV_EVENT_NONE) break;
    switch (event->event_id) {
      case MPV_EVENT_FILE_LOADED:
        loaded_ = true;
        ReadVideoSize();
        break;
      case MPV_EVENT_VIDEO_RECONFIG:
        ReadVideoSize();
        break;
      case MPV_EVENT_END_FILE: {
        auto* end = static_cast<mpv_event_end_file*>(event->data);
        if (end->reason == MPV_END_FILE_REASON_EOF) {
          ended_ = true;
          if (onEndReached) onEndReached();
        } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
          error_ = mpv_error_string(end->error);
          Log::Error("VideoPlayer: cannot play " + address_ + ": " + error_);
          if (onError) onError(error_);
        }
        break;
      }
      case MPV_EVENT_LOG_MESSAGE: {
        auto* msg = static_cast<mpv_event_log_message*>(event->data);
        std::string text = msg->text;
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        Log::Debug(std::string("VideoPlayer: ") + msg->prefix + ": " + text);
        break;
      }
      default:
        break;
    }
  }
}

bool VideoPlayer::TakeFrame() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!readyFresh_) return false;
    readyFresh_ = false;
    std::swap(frame_, ready_);
    frameWidth_ = readyWidth_;
    frameHeight_ = readyHeight_;
  }
  ++framesDrawn_;
  if (!prepared_) {
    prepared_ = true;
    if (onPrepared) onPrepared();
  }
  return true;
}

bool VideoPlayer::Poll() {
  ProcessEvents();
  if (endPending_) {
    endPending_ = false;
    ended_ = true;
    if (onEndReached) onEndReached();
  }
  // A frame drawn for a file that has since been replaced is still the newest picture there is.
  return TakeFrame();
}

bool VideoPlayer::WaitForFrame(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    const std::string before = error_;
    ProcessEvents();
    if (!error_.empty() && error_ != before) return false;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (frameReady_.wait_for(lock, std::chrono::milliseconds(2), [this] { return readyFresh_; })) {
        lock.unlock();
        return TakeFrame();
      }
    }
    if (!error_.empty()) return false;
  }
  return false;
}

void VideoPlayer::Advance(double seconds) {
  if (!options_.appClock || paused_ || !loaded_ || ended_ || endPending_ || !error_.empty()) return;
  clock_ += seconds;
  // The frame due is the last one whose time the clock has reached; mpv steps there one frame
  // at a time, each waited for, so the same app step always shows the same frame.
  while (shownTime_ + frameDuration_ <= clock_ + 1e-9) {
    const double next = shownTime_ + frameDuration_;
    if (duration_ > 0.0 && next >= duration_ - 1e-6) {
      if (!options_.loop) {
        endPending_ = true;  // told from Poll, like mpv's own end of file
        return;
      }
      const double rest = std::max(0.0, clock_ - duration_);
      SetTime(0.0);
      clock_ = rest;
      continue;
    }
    const char* argv[] = {"frame-step", nullptr};
    mpv_command(mpv_, argv);
    shownTime_ = next;
    // Generous: on a loaded machine a step can take seconds, and giving up shows a frame late.
    if (!WaitForFrame(10.0)) {
      Log::Warning("VideoPlayer: a frame of " + address_ + " did not come; the picture stands");
      return;
    }
  }
}

}  // namespace platform
