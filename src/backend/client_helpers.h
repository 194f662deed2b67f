// Helpers shared by the files of the backend client (not part of its interface).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/backend_client.h"
#include "platform/http_client.h"
#include "platform/json.h"

namespace backend::client {

inline std::string StripQuotes(std::string text) {
  std::erase(text, '"');
  return text;
}

// A number the service sends as text, maybe with spaces or a line end around it.
std::optional<int64_t> ParseDecimal(std::string_view text);

// Keys of a set node, in the order of the answer; nothing when the answer is not an object.
std::optional<FirebaseAuthManager::Keys> SetKeys(const platform::Json& json);

std::string ErrorText(const platform::HttpError& e);
// The identity service refused for a while after too many failed attempts: the user is told
// so with a popup (the screen's own line only says that the sign-in failed).
bool ReportIfThrottled(const platform::HttpError& e);

// Adds `member` to the set that `call` addresses. A member that is no valid key would name
// another node once stored, so it spoils the path and the request is refused before sending.
void AddSetMember(FirebaseAuthManager::DbCall& call, const std::string& member);

}  // namespace backend::client
