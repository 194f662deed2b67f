// Loads a seed file: its database tree into an empty store, its accounts into the identity service.
#pragma once

#include "database_api.h"
#include "identity.h"
#include "store.h"

#include <string>

namespace server {

// `settings` resolves setting names (e-mails, passwords); generated passwords are written to
// seed-passwords.json (mode 0600) in the data folder and reused on later starts.
bool LoadSeed(const std::string& file, const std::string& dataDir, const Json& settings, Store& store,
              const DatabaseApi& api, Identity& identity, std::string* error);

// A setting by name: the environment first (so operators can override), then the settings file.
std::string SettingValue(const Json& settings, const std::string& name);

}  // namespace server
