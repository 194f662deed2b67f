/*
 * Turns database answers and request errors into plain values, and prepares writes to set nodes. A
 * set is an object whose keys are the members: AddSetMember writes that shape and SetKeys reads it
 * back, ignoring the values. Answers that do not fit give nullopt, which leaves the decision to
 * the caller.
 */
#include "backend/client_helpers.h"

#include "app/events.h"
#include "backend/database_layout.h"
#include "records/text.h"

namespace backend::client {

std::optional<int64_t> ParseDecimal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
  // Trailing line ends are taken off one character at a time, so a 42 followed by a carriage
  // return and a line feed still gives 42.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  int64_t value = 0;
  if (!ParseInteger(text, &value)) return std::nullopt;
  return value;
}

std::optional<FirebaseAuthManager::Keys> SetKeys(const platform::Json& json) {
  if (!json.is_object()) return std::nullopt;
  FirebaseAuthManager::Keys keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

std::string ErrorText(const platform::HttpError& e) {
  std::string text = e.message;
  // Status 0 is left out. The body is cut at 500 bytes to keep a long error page from flooding the
  // text.
  if (e.status) text.append(" (").append(std::to_string(e.status)).append(")");
  if (!e.body.empty()) text.append(" ").append(e.body, 0, 500);
  return text;
}

bool ReportIfThrottled(const platform::HttpError& e) {
  if (e.body.find("TOO_MANY_ATTEMPTS_TRY_LATER") == std::string::npos) return false;
  Events::OnSimplePopup.Invoke("Demasiados intentos", "Esperá unos minutos y volvé a intentar.");
  return true;
}

void AddSetMember(FirebaseAuthManager::DbCall& call, const std::string& member) {
  // An empty segment is never a valid key, so this marks the path as not ok, and BuildUrl gives no
  // address for such a path.
  if (!IsValidKey(member)) call.path = call.path.Child("");
  platform::Json body = platform::Json::object();
  body[member] = "";
  call.body = platform::ToJsonText(body);
}

}  // namespace backend::client
