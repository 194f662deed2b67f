/*
 * Builds the player request's JSON from the inside out: the client, request and playback records
 * first, then the outer object that nests them. The keys are written by hand, so a field added to
 * the struct is not sent until it is added here as well.
 */
#include "playback/youtubei_data.h"

platform::Json YoutubeiData::ToJson() const {
  using platform::Json;
  // Starting from Json::array() makes an empty list come out as [], where a default Json would be
  // null.
  auto list = [](const std::vector<std::string>& items) {
    Json out = Json::array();
    for (const auto& item : items) out.push_back(item);
    return out;
  };
  const Client& c = context.client;
  // Braced name and value pairs become an object; mainAppWebInfo needs the double braces to be an
  // object with one member.
  Json client = {{"hl", c.hl},
                 {"clientName", c.clientName},
                 {"clientVersion", c.clientVersion},
                 {"clientFormFactor", c.clientFormFactor},
                 {"clientScreen", c.clientScreen},
                 {"mainAppWebInfo", {{"graftUrl", c.mainAppWebInfo.graftUrl}}}};
  Json request = {{"useSsl", context.request.useSsl},
                  {"internalExperimentFlags", list(context.request.internalExperimentFlags)},
                  {"consistencyTokenJars", list(context.request.consistencyTokenJars)}};
  const ContentPlaybackContext& p = playbackContext.contentPlaybackContext;
  Json content = {{"vis", p.vis},
                  {"splay", p.splay},
                  {"autoCaptionsDefaultOn", p.autoCaptionsDefaultOn},
                  {"autonavState", p.autonavState},
                  {"html5Preference", p.html5Preference},
                  {"lactMilliseconds", p.lactMilliseconds}};
  Json out = Json::object();
  out["context"] = {{"client", client}, {"user", {{"lockedSafetyMode", context.user.lockedSafetyMode}}},
                    {"request", request}};
  out["videoId"] = videoId;
  out["playbackContext"] = {{"contentPlaybackContext", content}};
  out["racyCheckOk"] = racyCheckOk;
  out["contentCheckOk"] = contentCheckOk;
  return out;
}
