// The props and backgrounds that ship with the app, offered before (or without) the backend's
// catalogue: the same records and the same AddItems call the catalogue makes.
#include <algorithm>

#include "economy/items.h"
#include "platform/data_folder.h"
#include "platform/json.h"
#include "platform/log.h"

namespace {

// The shipped file has the catalogue's wire form: catalogues keyed by name, each with lists of
// {partName, id, price, sex}. Only what the stage uses is read; a bad entry is skipped.
std::optional<Categories::ItemList> ReadList(const platform::Json& catalogue, const char* key, ItemData::types type,
                                             bool active) {
  const platform::Json* list = platform::GetMember(catalogue, key);
  if (!list || !list->is_array()) return std::nullopt;
  Categories::ItemList out;
  for (const auto& j : *list) {
    const std::string part = j.is_object() ? platform::GetString(j, "partName") : "";
    // Names become picture paths: one plain file name, nothing that leaves its folder.
    const bool plain = !part.empty() && std::all_of(part.begin(), part.end(), [](unsigned char c) {
      return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!plain) {
      platform::Log::Warning("Items: skipped a shipped item without a plain name");
      continue;
    }
    auto item = std::make_shared<ItemData>();
    item->type = type;
    item->partName = part;
    item->id = static_cast<int32_t>(platform::GetInt(j, "id", 0));
    item->price = static_cast<int32_t>(platform::GetInt(j, "price", 0));
    item->sex = static_cast<sexs>(std::clamp<int64_t>(platform::GetInt(j, "sex", 2), 0, 2));
    item->isCatalogueActive = active;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

bool Items::AddShippedItems(const std::filesystem::path& file) {
  std::string error;
  auto text = platform::ReadFile(file, &error);
  auto json = text ? platform::ParseJson(*text, &error) : std::nullopt;
  if (!json || !json->is_object()) {
    platform::Log::Warning("Items: the shipped catalogue " + file.string() + " is not usable; no props or backgrounds");
    return false;
  }
  std::vector<Categories> categories;
  for (auto it = json->begin(); it != json->end(); ++it) {
    if (!it.value().is_object()) continue;
    Categories c;
    c.name = it.key();
    c.isActive = platform::GetBool(it.value(), "isActive", false);
    c.objects = ReadList(it.value(), "objects", ItemData::types::OBJECT, c.isActive);
    c.backgrounds = ReadList(it.value(), "backgrounds", ItemData::types::BACKGROUND, c.isActive);
    categories.push_back(std::move(c));
  }
  AddItems(categories);
  return true;
}
