/*
 * Drives a platform::VideoPlayer that is created by the first Play, and copies its newest frame
 * into a texture during Update. Until that player exists, Pause, SetTime and the enable hooks do
 * nothing. playing_ holds the wanted state: OnDisable pauses the player without clearing it, so
 * OnEnable knows whether to resume.
 */
#include "playback/video_screen.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/image.h"
#include "engine/ui_image.h"
#include "platform/log.h"

VideoScreen::VideoScreen(platform::VideoPlayer::Options options) : options_(options) {}

bool VideoScreen::Ensure() {
  if (player_) return true;
  // A failed creation is remembered, so later Play calls return at once without trying or logging
  // again.
  if (failed_) return false;
  std::string error;
  player_ = platform::VideoPlayer::Create(options_, &error);
  if (!player_) {
    failed_ = true;  // said once; the screen stays blank
    platform::Log::Error("VideoScreen: " + error);
    return false;
  }
  player_->onEndReached = [this] {
    playing_ = false;
    // Looping over the copy keeps the iteration valid; a handler removed by an earlier one still
    // runs this time.
    auto handlers = endHandlers_;  // a handler may remove itself
    for (auto& [id, handler] : handlers) handler();
  };
  player_->onError = [this](const std::string& why) {
    playing_ = false;
    if (onError) onError(why);
  };
  return true;
}

void VideoScreen::Play() {
  if (!Ensure()) return;
  const std::string& address = url.empty() ? clip : url;
  if (address.empty()) return;
  playing_ = true;
  player_->Play(address);
}

void VideoScreen::Pause() {
  if (!player_) return;
  player_->SetPaused(true);
  playing_ = false;
}

void VideoScreen::SetTime(double seconds) {
  if (player_) player_->SetTime(seconds);
}

// Ids start at 1, which leaves 0 free for callers to mean "no handler", as VideoManager's
// endHandler_ does.
int VideoScreen::AddEndReached(std::function<void()> handler) {
  endHandlers_.emplace_back(nextHandler_, std::move(handler));
  return nextHandler_++;
}

void VideoScreen::RemoveEndReached(int id) {
  std::erase_if(endHandlers_, [id](const auto& entry) { return entry.first == id; });
}

void VideoScreen::OnEnable() {
  if (player_ && playing_) player_->SetPaused(false);
}

void VideoScreen::OnDisable() {
  // A hidden player does not go on decoding in the background.
  if (player_ && playing_) player_->SetPaused(true);
}

void VideoScreen::Update() {
  if (!player_) return;
  if (playing_) player_->Advance(GetEngine().DeltaTime());
  // Polled while paused too, so a frame drawn then still reaches the texture.
  player_->Poll();
  // Counted, not Poll's answer: on the app's clock a frame also arrives inside Play.
  if (player_->FramesDrawn() == shownFrames_) return;
  shownFrames_ = player_->FramesDrawn();
  const int w = player_->FrameWidth(), h = player_->FrameHeight();
  // A new texture is made only for the first frame or a changed size, and `display` must then be
  // pointed at it.
  if (!texture_ || texture_->Width() != w || texture_->Height() != h) {
    texture_ = engine::Texture::FromImage(engine::Image(w, h), "video");
    if (display) display->texture = texture_;
  }
  engine::Image& image = texture_->MutableImage();
  // The smaller of the two sizes bounds the copy, so neither buffer is overrun.
  std::memcpy(image.Data(), player_->Frame().data(), std::min(image.ByteSize(), player_->Frame().size()));
  image.Touch();
}

void VideoScreen::OnDestroy() {
  endHandlers_.clear();
  player_.reset();
}
