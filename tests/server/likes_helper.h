// Gives a film on the shared test server a like count the way the rules allow it: one like per
// child, each from a throwaway account of its own in one multi-path write.
#pragma once

#include "backend_env.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <unistd.h>

namespace backend_test {

// A signed-up child with a profile; {uid, idToken}, empty on failure.
inline std::pair<std::string, std::string> NewLiker(const BackendEnv& env) {
  static std::atomic<int> count{0};
  std::string email = "liker-" + std::to_string(::getpid()) + "-" + std::to_string(count++) + "@example.com";
  httplib::Client c(env.host, env.port);
  nlohmann::json body = {{"email", email}, {"password", "Secreto123"}, {"returnSecureToken", true}};
  auto r = c.Post(("/www.googleapis.com/identitytoolkit/v3/relyingparty/signupNewUser?key=" + env.apiKey).c_str(),
                  body.dump(), "application/json");
  if (!r || r->status != 200) return {};
  nlohmann::json answer = nlohmann::json::parse(r->body, nullptr, false);
  std::string uid = answer.value("localId", ""), token = answer.value("idToken", "");
  nlohmann::json profile = {{"username", "fan"}, {"email", email}, {"uid", uid}, {"deviceID", "d"}, {"score", 0}};
  auto p = c.Put(("/usuarios/" + uid + ".json?auth=" + token).c_str(), profile.dump(), "application/json");
  if (!p || p->status != 200) return {};
  return {uid, token};
}

// The like the app sends: the count raised by one and the film recorded in the liker's likes.
inline int Like(const BackendEnv& env, const std::string& uid, const std::string& token, const std::string& themeId,
                const std::string& filmId) {
  httplib::Client c(env.host, env.port);
  nlohmann::json body = {{"historias/mdata/" + themeId + "/" + filmId + "/likes", {{".sv", {{"increment", 1}}}}},
                         {"usuarios/" + uid + "/likes/" + filmId, ""}};
  auto r = c.Patch(("/.json?auth=" + token).c_str(), body.dump(), "application/json");
  return r ? r->status : 0;
}

// `likes` likes from as many children; false when one of them was refused.
inline bool GiveLikes(const BackendEnv& env, const std::string& themeId, const std::string& filmId, int likes) {
  for (int i = 0; i < likes; ++i) {
    auto [uid, token] = NewLiker(env);
    if (token.empty() || Like(env, uid, token, themeId, filmId) != 200) return false;
  }
  return true;
}

}  // namespace backend_test
