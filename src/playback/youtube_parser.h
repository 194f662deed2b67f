// YoutubeParser: asks the video service's player endpoint for a video's streams and picks the
// MP4 address to play.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/component.h"
#include "platform/http_client.h"
#include "playback/youtubei_data.h"

class YoutubeParser : public engine::Component {
 public:
  using Callback = std::function<void(const std::string&)>;

  YoutubeiData data;    // configured request body
  std::string videoId;  // the video to look up
  std::string url;      // the service's base address + "/youtubei/v1/player?key="
  std::string key;      // the service's API key (a setting)
  // Configured: the widest MP4 at most this wide is played (the main panel shows no more).
  int maxWidth = 640;
  // Configured: plain http is played from loopback only, for the local stand-in.
  bool allowLoopbackHttp = false;
  Callback OnDone;

  void GetMp4Url(const std::string& vId, Callback callback);
  void GetMp4Url(Callback callback);

  // The address to play from a player answer, nothing when it offers no playable MP4.
  std::optional<std::string> ChooseMp4(const platform::Json& answer) const;
  // https anywhere; http only to a loopback host and only when allowed.
  static bool PlayableAddress(const std::string& address, bool allowLoopbackHttp);

  uint64_t LookupNumber() const { return lookup_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void Answered(uint64_t lookup, const std::string& body);

  platform::HttpClient http_;
  platform::HttpRequestId pending_ = 0;
  uint64_t lookup_ = 0;
};
