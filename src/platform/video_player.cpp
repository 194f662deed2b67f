#include "platform/video_player.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <clocale>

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
      {"loop-file", options.loop ? "inf" : "no"},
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
  // Called on one of mpv's threads: only a flag is set, Poll draws on the main thread.
  mpv_render_context_set_update_callback(
      render, [](void* self) { static_cast<VideoPlayer*>(self)->redraw_ = true; }, player.get());
  return player;
}

VideoPlayer::~VideoPlayer() {
  if (render_) mpv_render_context_free(render_);
  if (mpv_) mpv_terminate_destroy(mpv_);
}

void VideoPlayer::Command(std::initializer_list<const char*> args) {
  std::vector<const char*> argv(args);
  argv.push_back(nullptr);
  mpv_command_async(mpv_, 0, argv.data());
}

void VideoPlayer::Play(const std::string& address) {
  address_ = address;
  error_.clear();
  loaded_ = prepared_ = ended_ = false;
  paused_ = false;
  mpv_set_property_string(mpv_, "pause", "no");
  Command({"loadfile", address.c_str(), "replace"});
}

void VideoPlayer::Stop() {
  loaded_ = prepared_ = false;
  Command({"stop"});
}

void VideoPlayer::SetPaused(bool paused) {
  paused_ = paused;
  mpv_set_property_string(mpv_, "pause", paused ? "yes" : "no");
}

void VideoPlayer::SetTime(double seconds) {
  if (!loaded_) return;  // a new file starts at 0 anyway
  std::string at = std::to_string(seconds < 0 ? 0.0 : seconds);
  Command({"seek", at.c_str(), "absolute"});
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
  frameWidth_ = std::max(2, int(double(w) * scale)) & ~1;
  frameHeight_ = std::max(2, int(double(h) * scale)) & ~1;
}

bool VideoPlayer::Poll() {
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
  if (!redraw_.exchange(false)) return false;
  if (!(mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) return false;
  if (!loaded_ || frameWidth_ <= 0 || frameHeight_ <= 0) return false;
  int size[2] = {frameWidth_, frameHeight_};
  size_t stride = size_t(frameWidth_) * 4;
  frame_.resize(stride * size_t(frameHeight_));
  char format[] = "rgb0";
  // The app's frame must not wait for the video frame's display time; the next app frame
  // shows it soon enough.
  int block = 0;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
      {MPV_RENDER_PARAM_SW_SIZE, size},
      {MPV_RENDER_PARAM_SW_FORMAT, format},
      {MPV_RENDER_PARAM_SW_STRIDE, &stride},
      {MPV_RENDER_PARAM_SW_POINTER, frame_.data()},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  if (mpv_render_context_render(render_, params) < 0) return false;
  // The fourth byte is left undefined by the renderer; the picture is opaque.
  for (size_t i = 3; i < frame_.size(); i += 4) frame_[i] = 255;
  ++framesDrawn_;
  if (!prepared_) {
    prepared_ = true;
    if (onPrepared) onPrepared();
  }
  return true;
}

}  // namespace platform
