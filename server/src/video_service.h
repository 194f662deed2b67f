// A stand-in for the video service's player endpoint: the same path and request body, answering
// with stream formats whose addresses point at short clips this server serves itself.
#pragma once

#include "http_server.h"

#include <nlohmann/json.hpp>
#include <string>

namespace server {

struct VideoServiceOptions {
  std::string apiKey;     // the key the endpoint expects after "?key="
  std::string clipsDir;   // the clips served under /videoplayback/
  nlohmann::json unavailable = nlohmann::json::array();  // video ids answered as unplayable
};

// Reads "videoApiKey", "videoClips" and "videoUnavailable" from the settings (the environment
// overrides the key); an empty key leaves the endpoint out.
VideoServiceOptions VideoServiceSettings(const nlohmann::json& settings, const std::string& defaultClips);

// POST /youtubei/v1/player?key=... and GET /videoplayback/<clip>. Mount before any catch-all.
void MountVideoService(http::Router& router, VideoServiceOptions options);

// The answer for one request body, with clip addresses under `base` ("http://127.0.0.1:9400").
// Returns the HTTP status; `body` is the JSON text.
int VideoPlayerAnswer(const std::string& requestBody, const VideoServiceOptions& options,
                      const std::string& base, std::string* body);

}  // namespace server
