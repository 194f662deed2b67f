// Where the backend lives and who is special on it: read from a config/ file, never built in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.h"

struct BackendConfig {
  std::string databaseURL;   // no trailing slash
  std::string AuthKey;       // Web API key of the identity service
  std::string accountBase;   // + "identitytoolkit/v3/relyingparty/..."
  std::string accountsBase;  // + "v1/accounts:sendOobCode"
  std::string tokenBase;     // + "v1/token"
  std::vector<std::string> adminIds;
  std::string mirelAccountId;
  std::string defaultThemeId;
  int paginationLimit = 25;
  // The video service's player endpoint: its base address (the local server's stand-in by
  // default) and API key; an empty base leaves the stream lookup off.
  std::string videoServiceBase;
  std::string videoKey;

  // Missing members keep their defaults; a file that is not a JSON object is an error.
  static std::optional<BackendConfig> FromJson(const platform::Json& json, std::string* error);
  static std::optional<BackendConfig> Load(const std::filesystem::path& file, std::string* error);
};
