/*
 * Answers two HTTP routes: a POST that turns a video id into a JSON list of stream formats, and a
 * GET that serves the clips most of those formats point at. Mounting moves the options into one
 * shared object that both handlers capture, so it lives as long as either of them. The POST builds
 * clip addresses from the socket it arrived on, which leads the player back to the GET route. A
 * bad key or malformed JSON gives a 400 with an error body, while an id that cannot be played
 * gives a 200 whose playability status is ERROR.
 */
#include "video_service.h"

#include "seed.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

namespace server {

namespace {

using Json = nlohmann::json;

// Builds the body alone; the caller sets the HTTP status separately and passes the same code to
// both.
Json ErrorBody(int code, const std::string& message, const std::string& status) {
  return {{"error", {{"code", code}, {"message", message}, {"status", status}}}};
}

// Clip names are plain: no folders, no dots but the extension's.
bool SafeClipName(const std::string& name) {
  // regex_match has to cover the whole name, so the pattern needs no anchors: "challenge_256.mp4"
  // passes, "a/b.mp4" and "a.b.mp4" do not.
  static const std::regex pattern("[a-z0-9_]{1,64}\\.(mp4|webm)");
  return std::regex_match(name, pattern);
}

// "bytes=a-b", "bytes=a-" or "bytes=-n" over res.body; anything else leaves the whole body.
void AnswerRange(const std::string& range, http::Response& res) {
  static const std::regex pattern("bytes=([0-9]*)-([0-9]*)");
  std::smatch m;
  // "bytes=-" fits the pattern with both groups empty, hence the separate test. The limit of 15
  // digits keeps std::stoull within 64 bits, so it cannot throw. A list such as "bytes=0-1,4-5"
  // does not match and leaves status and body as they were.
  if (range.empty() || !std::regex_match(range, m, pattern) || (m[1].length() == 0 && m[2].length() == 0) ||
      m[1].length() > 15 || m[2].length() > 15)
    return;
  const size_t size = res.body.size();
  size_t first, last;
  if (m[1].length() == 0) {
    // A suffix counts back from the end: with 1000 bytes, "bytes=-200" gives 800 to 999 and
    // "bytes=-5000" gives the whole body.
    size_t suffix = std::stoull(m[2].str());
    first = suffix >= size ? 0 : size - suffix;
    last = size ? size - 1 : 0;
  } else {
    first = std::stoull(m[1].str());
    // An end past the body is clamped, so "bytes=900-5000" of 1000 bytes becomes 900 to 999. The
    // tests on size keep size - 1 from wrapping around when the body is empty.
    last = m[2].length() ? std::min<size_t>(std::stoull(m[2].str()), size ? size - 1 : 0) : (size ? size - 1 : 0);
  }
  // Catches an empty body, a start at or past the end, a reversed range such as "5-2", and
  // "bytes=-0", for which first equals size.
  if (size == 0 || first >= size || first > last) {
    res.status = 416;
    res.headers["Content-Range"] = "bytes */" + std::to_string(size);
    res.body.clear();
    return;
  }
  res.status = 206;
  res.headers["Content-Range"] =
      "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
  // Both ends are inclusive, hence the + 1: 800 to 999 is 200 bytes.
  res.body = res.body.substr(first, last - first + 1);
}

bool ValidVideoId(const std::string& id) {
  static const std::regex pattern("[A-Za-z0-9_-]{11}");
  return std::regex_match(id, pattern);
}

}  // namespace

VideoServiceOptions VideoServiceSettings(const nlohmann::json& settings, const std::string& defaultClips) {
  VideoServiceOptions o;
  o.apiKey = SettingValue(settings, "videoApiKey");
  // A value of the wrong type counts as missing, so the default folder is used.
  o.clipsDir = settings.contains("videoClips") && settings["videoClips"].is_string()
                   ? settings["videoClips"].get<std::string>()
                   : defaultClips;
  if (settings.contains("videoUnavailable") && settings["videoUnavailable"].is_array())
    o.unavailable = settings["videoUnavailable"];
  return o;
}

int VideoPlayerAnswer(const std::string& requestBody, const VideoServiceOptions& options, const std::string& base,
                      std::string* body) {
  // The false argument makes a parse error yield a discarded value instead of an exception. That
  // value is no object either, so the next test covers both malformed text and JSON of another
  // type.
  Json request = Json::parse(requestBody, nullptr, false);
  if (!request.is_object()) {
    *body = ErrorBody(400, "Invalid JSON payload received.", "INVALID_ARGUMENT").dump();
    return 400;
  }
  // A missing or non-string id becomes an empty string, which fails ValidVideoId and ends as
  // "Video unavailable" rather than as a 400.
  std::string videoId = request.contains("videoId") && request["videoId"].is_string()
                            ? request["videoId"].get<std::string>()
                            : "";
  Json answer = {{"responseContext", Json::object()}};
  bool unavailable = std::find(options.unavailable.begin(), options.unavailable.end(), videoId) !=
                     options.unavailable.end();
  if (!ValidVideoId(videoId) || unavailable) {
    answer["playabilityStatus"] = {{"status", "ERROR"}, {"reason", "Video unavailable"}};
    *body = answer.dump();
    return 200;
  }
  const std::string clips = base + "/videoplayback/";
  const std::string mp4 = "video/mp4; codecs=\"avc1.4D401E, mp4a.40.2\"";
  // Every shape the app has to sort out: MP4 at several widths (two of the same width), a
  // WebM, entries without an address or with a width that is no integer, and addresses the
  // app must not play.
  Json formats = Json::array({
      {{"itag", 160}, {"url", clips + "challenge_256.mp4?id=" + videoId}, {"mimeType", mp4}, {"width", 256},
       {"height", 144}, {"quality", "tiny"}},
      {{"itag", 243}, {"url", clips + "challenge_320.webm?id=" + videoId},
       {"mimeType", "video/webm; codecs=\"vp9\""}, {"width", 320}, {"height", 180}, {"quality", "small"}},
      {{"itag", 18}, {"url", clips + "challenge_640.mp4?id=" + videoId}, {"mimeType", mp4}, {"width", 640},
       {"height", 360}, {"quality", "medium"}},
      {{"itag", 134}, {"url", clips + "challenge_426.mp4?id=" + videoId + "&second=1"}, {"mimeType", mp4},
       {"width", 640}, {"height", 360}, {"quality", "medium"}},
      {{"itag", 133}, {"url", clips + "challenge_426.mp4?id=" + videoId}, {"mimeType", mp4}, {"width", 426},
       {"height", 240}, {"quality", "small"}},
      {{"itag", 135}, {"signatureCipher", "s=unreadable&url=nothing"}, {"mimeType", mp4}, {"width", 600},
       {"height", 338}},
      {{"itag", 136}, {"url", clips + "challenge_426.mp4?id=" + videoId + "&odd=1"}, {"mimeType", mp4},
       {"width", "600"}, {"height", 338}},
      {{"itag", 137}, {"url", "ftp://127.0.0.1/challenge_640.mp4"}, {"mimeType", mp4}, {"width", 620}},
      {{"itag", 138}, {"url", "http://192.0.2.10/videoplayback/challenge_640.mp4"}, {"mimeType", mp4},
       {"width", 630}},
      {{"itag", 22}, {"url", clips + "challenge_640.mp4?id=" + videoId + "&hd=1"}, {"mimeType", mp4},
       {"width", 1280}, {"height", 720}, {"quality", "hd720"}},
  });
  answer["playabilityStatus"] = {{"status", "OK"}};
  answer["streamingData"] = {{"expiresInSeconds", "21540"}, {"formats", formats}};
  answer["videoDetails"] = {{"videoId", videoId}, {"lengthSeconds", "2"}};
  *body = answer.dump();
  return 200;
}

void MountVideoService(http::Router& router, VideoServiceOptions options) {
  // Without a key neither route is registered, the clip route included.
  if (options.apiKey.empty()) return;
  auto shared = std::make_shared<VideoServiceOptions>(std::move(options));
  router.Post("/youtubei/v1/player", [shared](const http::Request& req, http::Response& res) {
    if (!req.has_param("key") || req.get_param_value("key") != shared->apiKey) {
      SendJson(res, 400,
               ErrorBody(400, "API key not valid. Please pass a valid API key.", "INVALID_ARGUMENT").dump());
      return;
    }
    // Addresses name the socket the request came in on, never a Host header the caller chose.
    std::string base = "http://" + req.localAddress + ":" + std::to_string(req.localPort);
    if (req.localAddress.find(':') != std::string::npos)
      base = "http://[" + req.localAddress + "]:" + std::to_string(req.localPort);
    std::string body;
    int status = VideoPlayerAnswer(req.body, *shared, base, &body);
    SendJson(res, status, body);
  });
  router.Get("/videoplayback/", [shared](const http::Request& req, http::Response& res) {
    // Just the last path segment names the clip; folders before it are ignored.
    const std::string name = req.path.substr(req.path.rfind('/') + 1);
    std::ifstream in;
    // A rejected name leaves the stream closed, so it gets the same 404 as a clip that does not
    // exist.
    if (SafeClipName(name)) in.open(shared->clipsDir + "/" + name, std::ios::binary);
    if (!in.is_open()) {
      res.status = 404;
      res.set_content("Not found", "text/plain");
      return;
    }
    // The clip is read whole into memory because AnswerRange cuts its range out of res.body.
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string clip = bytes.str();
    res.set_content(std::move(clip), name.ends_with(".webm") ? "video/webm" : "video/mp4");
    // Players seek with Range requests: one range of the clip is answered as 206.
    res.headers["Accept-Ranges"] = "bytes";
    // Has to follow set_content: it measures and trims the body set there, and turns the status
    // into 206 or 416 when a range applies.
    AnswerRange(req.get_header_value("Range"), res);
  });
}

}  // namespace server
