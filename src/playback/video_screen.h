// VideoScreen: the engine's video player on a node; plays an address (or its configured clip)
// through libmpv and shows the frames in a texture a RawImage draws.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/render_device.h"
#include "platform/video_player.h"

namespace engine {
class RawImage;
}

class VideoScreen : public engine::Component {
 public:
  explicit VideoScreen(platform::VideoPlayer::Options options = {});

  std::string clip;                     // configured: the video played without an address
  std::string url;                      // the address to play
  engine::RawImage* display = nullptr;  // configured: where the frames are shown

  // Plays `url`, or the configured clip when there is no address.
  void Play();
  void Pause();
  void SetTime(double seconds);
  bool IsPrepared() const { return player_ && player_->IsPrepared(); }
  bool IsPlaying() const { return playing_; }
  const engine::TexturePtr& Texture() const { return texture_; }
  platform::VideoPlayer* Native() const { return player_.get(); }

  // Called when the address cannot be played (on the main thread).
  std::function<void(const std::string&)> onError;
  // The end-of-video notification; handlers run on the main thread.
  int AddEndReached(std::function<void()> handler);
  void RemoveEndReached(int id);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool Ensure();

  platform::VideoPlayer::Options options_;
  std::unique_ptr<platform::VideoPlayer> player_;
  engine::TexturePtr texture_;
  std::vector<std::pair<int, std::function<void()>>> endHandlers_;
  int nextHandler_ = 1;
  uint64_t shownFrames_ = 0;
  bool playing_ = false;
  bool failed_ = false;
};
