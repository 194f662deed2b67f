// FirebaseAuthManager: inventory, catalogues and share texts.
#include "backend/backend_client.h"

#include "backend/client_helpers.h"

using platform::HttpMethod;
using backend::client::SetKeys;
using backend::client::AddSetMember;

void FirebaseAuthManager::InventoryItemToServer(const std::string& type, const std::string& data,
                                                std::function<void(bool)> done) {
  // PATCH merges into the node, so items already stored under this type stay, and sending the same
  // item twice leaves one entry. `done` is handed to SendWrite together with the call.
  DbCall call{"InventoryItemToServer", HttpMethod::Patch, backend::layout::Inventory(Uid(), type)};
  call.withToken = true;
  AddSetMember(call, data);
  SendWrite(std::move(call), std::move(done));
}

// One callback serves both outcomes: a key list with true, or null with false. `type` is passed
// back each time, so a caller loading several types can tell the answers apart.
void FirebaseAuthManager::LoadInventoryItemFromServer(
    const std::string& type, std::function<void(const Keys*, const std::string&, bool)> callback) {
  DbCall call{"LoadInventoryItemFromServer " + type, HttpMethod::Get,
              backend::layout::Inventory(Uid(), type)};
  call.withToken = true;
  Send(
      std::move(call),
      [callback, type](const platform::HttpResponse& r) {
        const auto keys = SetKeys(r.json);
        if (!keys) return false;
        // The list is a local of this handler, so the pointer holds only during the callback; a
        // caller that wants the keys later must copy them.
        if (callback) callback(&*keys, type, true);
        return true;
      },
      [callback, type](const std::string&) {
        if (callback) callback(nullptr, type, false);
      });
}

// The request asks for no token, so it does not depend on a signed-in user.
void FirebaseAuthManager::LoadCataloguesFromServer(std::function<void(const OrderedMap*, bool)> callback) {
  DbCall call{"LoadCataloguesFromServer", HttpMethod::Get, backend::layout::Catalogues()};
  Send(
      std::move(call),
      [callback](const platform::HttpResponse& r) {
        if (!r.json.is_object()) return false;
        OrderedMap map;
        for (const auto& [key, value] : r.json.items()) {
          // A stray non-object entry is dropped and the rest still load. An object without usable
          // entries gives an empty map with true, not a failure.
          if (value.is_object()) map.emplace_back(key, value);
        }
        if (callback) callback(&map, true);
        return true;
      },
      [callback](const std::string&) {
        if (callback) callback(nullptr, false);
      });
}

void FirebaseAuthManager::LoadShareInfo(
    std::function<void(const std::vector<std::pair<std::string, std::string>>&)> callback) {
  DbCall call{"LoadShareInfo", HttpMethod::Get, backend::layout::ShareInfo()};
  // No failure handler is passed, so `callback` runs only for an object answer. Values that are
  // not text are skipped, which can leave the list empty.
  Send(std::move(call), [callback](const platform::HttpResponse& r) {
    if (!r.json.is_object()) return false;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [key, value] : r.json.items()) {
      if (value.is_string()) texts.emplace_back(key, value.get<std::string>());
    }
    if (callback) callback(texts);
    return true;
  });
}
