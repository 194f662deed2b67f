// YoutubeiData: the body of the video service's player request; every value but videoId is
// configuration, the names and nesting are the service's.
#pragma once

#include <string>
#include <vector>

#include "platform/json.h"

struct YoutubeiData {
  struct MainAppWebInfo {
    std::string graftUrl = "/";
  };
  struct Client {
    std::string hl = "es-419";
    std::string clientName = "WEB";
    std::string clientVersion = "2.20240101.00.00";
    std::string clientFormFactor = "UNKNOWN_FORM_FACTOR";
    std::string clientScreen = "WATCH";
    MainAppWebInfo mainAppWebInfo;
  };
  struct User {
    bool lockedSafetyMode = true;  // a children's app asks for the safe mode
  };
  struct Request {
    bool useSsl = true;
    std::vector<std::string> internalExperimentFlags;
    std::vector<std::string> consistencyTokenJars;
  };
  struct Context {
    Client client;
    User user;
    Request request;
  };
  struct ContentPlaybackContext {
    int vis = 0;
    bool splay = false;
    bool autoCaptionsDefaultOn = false;
    std::string autonavState = "STATE_NONE";
    std::string html5Preference = "HTML5_PREF_WANTS";
    std::string lactMilliseconds = "-1";
  };
  struct PlaybackContext {
    ContentPlaybackContext contentPlaybackContext;
  };

  Context context;
  std::string videoId;
  PlaybackContext playbackContext;
  bool racyCheckOk = false;
  bool contentCheckOk = false;

  // Members in declaration order, nested records as objects, lists as arrays.
  platform::Json ToJson() const;
};
