/*
 * Looks up a video's streams with one POST and hands the chosen address to OnDone. GetMp4Url sends
 * the request, Answered parses the reply, and ChooseMp4 ranks the formats that PlayableAddress
 * admits. A current lookup that fails raises OnVideoError instead of calling OnDone. lookup_ ties
 * every reply to its request, while pending_ holds the id of the request in flight, or 0.
 */
#include "playback/youtube_parser.h"

#include <cctype>

#include "app/events.h"
#include "platform/log.h"

void YoutubeParser::GetMp4Url(const std::string& vId, Callback callback) {
  videoId = vId;
  GetMp4Url(std::move(callback));
}

// Looks up videoId as it stands, so it must be set before the call. The new callback replaces
// OnDone at once, and the callback of an unfinished lookup is never called.
void YoutubeParser::GetMp4Url(Callback callback) {
  OnDone = std::move(callback);
  // Each lookup gets a number; an answer to an older one is dropped, so a slow first answer
  // can never replace the video the user asked for last.
  const uint64_t lookup = ++lookup_;
  if (pending_) http_.Cancel(pending_);
  // Only the id changes between lookups; the rest of the body is the configured data.
  data.videoId = videoId;
  platform::HttpRequest request;
  request.method = platform::HttpMethod::Post;
  request.url = url + key;
  request.headers = {{"Content-Type", "application/json"}};
  request.body = platform::ToJsonText(data.ToJson());
  pending_ = http_.Send(
      std::move(request),
      [this, lookup](const platform::HttpResponse& response) { Answered(lookup, response.body); },
      [this, lookup](const platform::HttpError& error) {
        // Checked before pending_ is cleared: a late error from an older lookup would otherwise
        // wipe the newer request's id, and that request could no longer be cancelled.
        if (lookup != lookup_) return;
        pending_ = 0;
        if (error.IsHttpStatus()) {
          Answered(lookup, error.body);  // an error page: no streams in it
          return;
        }
        platform::Log::Error("Error While Sending: " + error.message);
        Events::OnVideoError.Invoke(true);
      });
}

void YoutubeParser::Answered(uint64_t lookup, const std::string& body) {
  if (lookup != lookup_) {
    platform::Log::Debug("YoutubeParser: dropped the answer to an older lookup");
    return;
  }
  pending_ = 0;
  std::string error;
  auto answer = platform::ParseJson(body, &error);
  std::optional<std::string> chosen;
  // Unreadable JSON and an answer without a usable stream both leave `chosen` empty and end as the
  // same video error.
  if (answer) chosen = ChooseMp4(*answer);
  if (!chosen) {
    platform::Log::Warning("YoutubeParser: no playable MP4 stream for " + videoId);
    Events::OnVideoError.Invoke(true);
    return;
  }
  if (OnDone) OnDone(*chosen);
}

// Picks the widest MP4 within maxWidth, or the narrowest of all when none fits. With maxWidth 640,
// widths 360, 640 and 1280 give 640, while 1280 and 1920 give 1280.
std::optional<std::string> YoutubeParser::ChooseMp4(const platform::Json& answer) const {
  const platform::Json* streaming = platform::GetMember(answer, "streamingData");
  const platform::Json* formats = streaming ? platform::GetMember(*streaming, "formats") : nullptr;
  if (!formats || !formats->is_array()) return std::nullopt;
  std::optional<std::pair<int64_t, std::string>> widest, narrowest;
  for (const auto& format : *formats) {
    if (!format.is_object()) continue;
    if (platform::GetString(format, "mimeType").find("mp4") == std::string::npos) continue;
    const platform::Json* width = platform::GetMember(format, "width");
    const std::string address = platform::GetString(format, "url");
    // Entries without a plain address (signed ciphers) or with no whole width cannot be ranked
    // or played.
    if (!width || !width->is_number_integer() || address.empty()) continue;
    if (!PlayableAddress(address, allowLoopbackHttp)) continue;
    const int64_t w = width->get<int64_t>();
    if (w <= 0) continue;
    // Strict comparisons: of equal widths the first listed stays.
    if (w <= maxWidth && (!widest || w > widest->first)) widest = {w, address};
    if (!narrowest || w < narrowest->first) narrowest = {w, address};
  }
  if (widest) return widest->second;
  if (narrowest) return narrowest->second;  // everything is wider than the panel: the least so
  return std::nullopt;
}

bool YoutubeParser::PlayableAddress(const std::string& address, bool allowLoopbackHttp) {
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string a = lower(address);
  if (a.rfind("https://", 0) == 0) return a.size() > 8;
  if (!allowLoopbackHttp || a.rfind("http://", 0) != 0) return false;
  std::string rest = a.substr(7);
  std::string host;
  // A bracketed IPv6 host contains colons itself, so it ends at the bracket: "[::1]:8080/x" gives
  // host "::1" and rest ":8080/x".
  if (!rest.empty() && rest[0] == '[') {
    size_t close = rest.find(']');
    if (close == std::string::npos) return false;
    host = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
  } else {
    size_t end = rest.find_first_of(":/?#");
    host = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end);
  }
  // Matters after a bracketed host, where "[::1]abc" is refused; the other branch already leaves
  // `rest` empty or starting with one of these.
  if (!rest.empty() && rest[0] != ':' && rest[0] != '/' && rest[0] != '?' && rest[0] != '#') return false;
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8, written as four plain numbers.
  int parts = 0, value = -1;
  for (char c : host + ".") {
    if (c == '.') {
      if (value < 0 || value > 255) return false;
      if (parts == 0 && value != 127) return false;
      ++parts;
      value = -1;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      // Testing after each digit also keeps a long run of digits from overflowing the int.
      if (value > 255) return false;
    } else {
      return false;
    }
  }
  return parts == 4;
}

void YoutubeParser::Update() { http_.Pump(); }

// The request callbacks capture `this`, so none may stay outstanding once the component goes.
void YoutubeParser::OnDestroy() { http_.CancelAll(); }
