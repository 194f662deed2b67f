// Reads the shared test server's address and API key from the file HISTORIAS_BACKEND_INFO names.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace backend_test {

struct BackendEnv {
  std::string baseUrl;  // "http://127.0.0.1:PORT", no trailing slash
  std::string host;     // "127.0.0.1"
  int port = 0;
  std::string apiKey;             // the identity service's Web API key for this run
  std::string dataDir;            // the server's data folder (outbox.jsonl lives here)
  std::string seedPasswordsFile;  // seed-passwords.json: generated passwords of seeded accounts
};

// Empty with *error set when the variable is unset or the file is unreadable.
inline std::optional<BackendEnv> LoadBackendEnv(std::string* error = nullptr) {
  auto fail = [&](const std::string& why) -> std::optional<BackendEnv> {
    if (error) *error = why;
    return std::nullopt;
  };
  const char* file = std::getenv("HISTORIAS_BACKEND_INFO");
  if (!file || !*file) return fail("HISTORIAS_BACKEND_INFO is not set: the test needs the backend fixture");
  std::ifstream in(file);
  if (!in) return fail(std::string("cannot read ") + file);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json info = nlohmann::json::parse(text.str(), nullptr, false);
  if (!info.is_object()) return fail(std::string(file) + " is not JSON");
  BackendEnv env;
  env.baseUrl = info.value("baseUrl", "");
  env.host = info.value("host", "");
  env.port = info.value("port", 0);
  env.apiKey = info.value("apiKey", "");
  env.dataDir = info.value("dataDir", "");
  env.seedPasswordsFile = info.value("seedPasswordsFile", "");
  if (env.baseUrl.empty() || env.port == 0) return fail(std::string(file) + " has no address");
  return env;
}

// Writes the app's backend settings file pointing every service at the shared test server,
// with the seed's administrator, official account and unshared-stories theme.
inline void WriteAppBackendConfig(const BackendEnv& env, const std::string& path) {
  nlohmann::json c = nlohmann::json::object();
  c["databaseURL"] = env.baseUrl;
  c["AuthKey"] = env.apiKey;
  c["accountBase"] = env.baseUrl + "/www.googleapis.com/";
  c["accountsBase"] = env.baseUrl + "/identitytoolkit.googleapis.com/";
  c["tokenBase"] = env.baseUrl + "/securetoken.googleapis.com/";
  c["adminIds"] = nlohmann::json::array({"AdminHistoriasDesafiosCuenta"});
  c["mirelAccountId"] = "MirelOficialHistoriasCuenta1";
  c["defaultThemeId"] = "-NhHistoriasPrivadas";
  std::ofstream(path) << c.dump();
}

}  // namespace backend_test
