/*
 * Turns a JSON settings file into a BackendConfig, normalising addresses and bounding the page
 * size on the way. Load reads and parses the file, then hands the tree to FromJson, which picks
 * out the members one at a time. Both return nothing on failure and put the reason in `error`; a
 * null `error` drops the text in the branches that write it here, but not the empty result.
 */
#include "backend/backend_config.h"

#include "platform/data_folder.h"

namespace {

// Base addresses are joined with relative paths, so they must end with exactly one "/".
std::string WithSlash(std::string base) {
  // An empty base stays empty, so a missing setting does not turn into the path "/".
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

}  // namespace

std::optional<BackendConfig> BackendConfig::FromJson(const platform::Json& json, std::string* error) {
  if (!json.is_object()) {
    if (error) *error = "backend settings are not a JSON object";
    return std::nullopt;
  }
  BackendConfig c;
  c.databaseURL = platform::GetString(json, "databaseURL");
  while (!c.databaseURL.empty() && c.databaseURL.back() == '/') c.databaseURL.pop_back();
  c.AuthKey = platform::GetString(json, "AuthKey");
  c.accountBase = WithSlash(platform::GetString(json, "accountBase"));
  c.accountsBase = WithSlash(platform::GetString(json, "accountsBase"));
  c.tokenBase = WithSlash(platform::GetString(json, "tokenBase"));
  if (const auto* ids = platform::GetMember(json, "adminIds"); ids && ids->is_array()) {
    for (const auto& id : *ids) {
      if (id.is_string()) c.adminIds.push_back(id.get<std::string>());
    }
  }
  c.mirelAccountId = platform::GetString(json, "mirelAccountId");
  c.defaultThemeId = platform::GetString(json, "defaultThemeId");
  c.videoServiceBase = platform::GetString(json, "videoServiceBase");
  c.videoKey = platform::GetString(json, "videoKey");
  const int64_t page = platform::GetInt(json, "paginationLimit", 25);
  // The range is tested on the 64-bit value, before the cast could cut it down. Out-of-range
  // values are not clamped: 0, -3 and 5000 all give 25, while 1000 is kept.
  c.paginationLimit = page > 0 && page <= 1000 ? static_cast<int>(page) : 25;
  return c;
}

std::optional<BackendConfig> BackendConfig::Load(const std::filesystem::path& file, std::string* error) {
  const auto text = platform::ReadFile(file, error);
  if (!text) return std::nullopt;
  std::string parseError;
  const auto json = platform::ParseJson(*text, &parseError);
  if (!json) {
    if (error) *error = file.string() + ": " + parseError;
    return std::nullopt;
  }
  return FromJson(*json, error);
}
