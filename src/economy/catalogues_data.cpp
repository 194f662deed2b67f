/*
 * Turns catalogue records into lists of garments, objects and backgrounds, checking names, numbers
 * and pack addresses on the way. LoadShippedGarments fills `shipped` from a local file, while
 * Start asks the backend for the records that fill `categories`. Both go through FromJson, which
 * drops a bad item or catalogue and keeps the rest. Server items then get their type, active flag
 * and bundle in SetMetaData, and shipped ones in their own loader. GetAllClothesOf reads `shipped`
 * until a server answer sets loadedFromServer, and `categories` from then on.
 */
#include "economy/catalogues_data.h"

#include <array>

#include "app/data.h"
#include "backend/asset_bundles_manager.h"
#include "backend/backend_client.h"
#include "backend/database_layout.h"
#include "backend/user_data.h"
#include "economy/items.h"
#include "platform/data_folder.h"
#include "platform/log.h"

using platform::Json;
using platform::Log;

namespace {

using ListField = std::optional<Categories::ItemList> Categories::*;

// Ties a list's key in the record to the Categories member that holds it and the type its items
// get, so one loop can read or stamp the lists.
struct ListName {
  const char* name;
  ListField field;
  ItemData::types type;
};

// The nine lists of a catalogue, the garments (the first seven) first, in record order.
const std::array<ListName, 9> kLists{{
    {"dress", &Categories::dress, ItemData::types::CLOTH},
    {"hair", &Categories::hair, ItemData::types::CLOTH},
    {"hat", &Categories::hat, ItemData::types::CLOTH},
    {"pants", &Categories::pants, ItemData::types::CLOTH},
    {"shoe", &Categories::shoe, ItemData::types::CLOTH},
    {"glasses", &Categories::glasses, ItemData::types::CLOTH},
    {"accesories", &Categories::accesories, ItemData::types::CLOTH},
    {"objects", &Categories::objects, ItemData::types::OBJECT},
    {"backgrounds", &Categories::backgrounds, ItemData::types::BACKGROUND},
}};
// Must equal the number of CLOTH entries at the front of kLists: the garment loops stop here, and
// a garment added after the first seven would be missed.
constexpr size_t kGarmentLists = 7;

bool IsInt32(const Json& v) {
  // Text and fractions such as 2.5 fail here. The range is then tested in 64 bits, before any
  // narrowing, so 3000000000 is refused and not wrapped.
  if (!v.is_number_integer()) return false;
  const int64_t n = v.get<int64_t>();
  return n >= INT32_MIN && n <= INT32_MAX;
}

// One item of a list; nothing (and why) when it cannot be sold safely.
std::optional<ItemData> ItemFromJson(const Json& j, std::string* why) {
  if (!j.is_object()) {
    *why = "not a record";
    return std::nullopt;
  }
  ItemData item;
  // The one member an item must have; id, price and sex keep ItemData's defaults when absent.
  const Json* partName = platform::GetMember(j, "partName");
  if (!partName || !partName->is_string() || !CataloguesData::IsSafeName(partName->get<std::string>())) {
    *why = "unusable partName " + (partName ? partName->dump() : std::string("(none)"));
    return std::nullopt;
  }
  item.partName = partName->get<std::string>();
  for (auto [key, out] : {std::pair{"id", &item.id}, std::pair{"price", &item.price}}) {
    const Json* v = platform::GetMember(j, key);
    if (!v) continue;
    if (!IsInt32(*v)) {
      *why = std::string("unusable ") + key;
      return std::nullopt;
    }
    *out = v->get<int32_t>();
  }
  // A negative price would pay the buyer.
  if (item.price < 0) {
    *why = "negative price";
    return std::nullopt;
  }
  // Only 0, 1 and 2 reach the cast to the enum; another number drops the item.
  if (const Json* v = platform::GetMember(j, "sex")) {
    if (!v->is_number_integer() || v->get<int64_t>() < 0 || v->get<int64_t>() > 2) {
      *why = "unusable sex";
      return std::nullopt;
    }
    item.sex = static_cast<sexs>(v->get<int>());
  }
  return item;
}

}  // namespace

// Refuses what a file path would read specially: an empty name, the two dot folders, a backslash,
// a colon and a NUL. The backend's key rule does the rest.
bool CataloguesData::IsSafeName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '\\' || c == ':' || c == '\0') return false;
  // No "/", ".", "$", "#", "[", "]" or control characters either.
  return backend::IsValidKey(name);
}

bool CataloguesData::IsSafePackUrl(const std::filesystem::path& dataFolder, const std::string& url,
                                   const std::string& name) {
  if (url.find(':') != std::string::npos) return false;  // no scheme, not even file:
  return AssetBundlesManager::ResolvePackAddress(dataFolder, url, name).has_value();
}

// Returns nothing only when the catalogue as a whole is unusable: a bad key, a record that is no
// object, or a url that is not text. Trouble inside a list costs just that item or that list. The
// url is only copied here; OnLoadCatalogueFromServer checks where it points.
std::optional<Categories> CataloguesData::FromJson(const std::string& key, const Json& record) {
  if (!IsSafeName(key)) {
    Log::Warning("CataloguesData: skipped the catalogue with the unusable name " + Json(key).dump());
    return std::nullopt;
  }
  if (!record.is_object()) {
    Log::Warning("CataloguesData: skipped catalogue " + key + ", not a record");
    return std::nullopt;
  }
  Categories c;
  c.name = key;
  if (const Json* url = platform::GetMember(record, "url"); url && !url->is_null()) {
    if (!url->is_string()) {
      Log::Warning("CataloguesData: skipped catalogue " + key + ", its url is not a text");
      return std::nullopt;
    }
    c.url = url->get<std::string>();
  }
  c.isActive = platform::GetBool(record, "isActive", false);
  for (const ListName& list : kLists) {
    const Json* items = platform::GetMember(record, list.name);
    // An absent list leaves its optional unset, while a malformed one becomes an empty list.
    if (!items || items->is_null()) continue;
    // The database hands back a list with gaps in its keys as an object.
    if (!items->is_array() && !items->is_object()) {
      Log::Warning("CataloguesData: catalogue " + key + ": list " + list.name + " is not a list, read as empty");
      (c.*list.field).emplace();
      continue;
    }
    auto& out = (c.*list.field).emplace();
    // Iterating a JSON object yields its values, so {"0": a, "3": b} is read as two items, just
    // like an array.
    for (const Json& j : *items) {
      std::string why;
      if (auto item = ItemFromJson(j, &why)) {
        out.push_back(std::make_shared<ItemData>(std::move(*item)));
      } else {
        Log::Warning("CataloguesData: catalogue " + key + ": skipped an item of " + list.name + " (" + why + ")");
      }
    }
  }
  return c;
}

void CataloguesData::Start() {
  Data* data = Data::Instance();
  // With reloadLocal set the backend is not asked, and the shipped garments stay in use.
  if (!data || data->reloadLocal) return;
  if (FirebaseAuthManager* backend = data->firebaseAuthManager) {
    engine::Ref<CataloguesData> self(this);
    backend->LoadCataloguesFromServer([self](const Records* records, bool ok) {
      if (self) self->OnLoadCatalogueFromServer(records, ok);
    });
  }
}

void CataloguesData::OnLoadCatalogueFromServer(const Records* data, bool succes) {
  // A failed answer changes nothing, so whatever was in use before remains.
  if (!succes || !data) return;
  // Set even if every record is then skipped: after a successful answer the shipped garments are
  // no longer offered.
  loadedFromServer = true;
  Data* app = Data::Instance();
  const bool isAdmin = app && app->userData && app->userData->isAdmin;
  std::vector<Categories> loaded;
  for (const auto& [key, record] : *data) {
    auto category = FromJson(key, record);
    if (!category) continue;
    // Lets an admin use this catalogue while its record is inactive. It has to happen before
    // SetMetaData copies isActive onto the items.
    if (key == "mirel" && isAdmin) category->isActive = true;
    loaded.push_back(std::move(*category));
  }
  categories.clear();
  for (Categories& category : loaded) {
    if (category.url) {
      std::filesystem::path folder = dataFolder;
      // The component's own dataFolder wins; the bundle manager's path is only the fallback.
      if (folder.empty() && app && app->bundlesManager) folder = app->bundlesManager->dataPath;
      if (!IsSafePackUrl(folder, *category.url, category.name)) {
        Log::Warning("CataloguesData: skipped catalogue " + category.name + ", its pack address " +
                     Json(*category.url).dump() + " is not a file of the data folder");
        continue;
      }
    }
    categories.push_back(std::move(category));
  }
  // Items get their type, flag and bundle before AddItems passes them on.
  for (Categories& category : categories) SetMetaData(category);
  if (app && app->items) app->items->AddItems(categories);
}

void CataloguesData::LoadShippedGarments(const std::filesystem::path& file) {
  // Cleared before reading, so an unusable file leaves no garments from an earlier call.
  shipped.clear();
  std::string error;
  auto text = platform::ReadFile(file, &error);
  auto json = text ? platform::ParseJson(*text, &error) : std::nullopt;
  if (!json || !json->is_object()) {
    Log::Warning("CataloguesData: the shipped catalogue " + file.string() + " is not usable (" + error +
                 "); no garments until the backend's catalogue answers");
    return;
  }
  for (auto it = json->begin(); it != json->end(); ++it) {
    auto category = FromJson(it.key(), it.value());
    if (!category || category->url) continue;  // a pack's art does not ship with the app
    for (size_t i = 0; i < kGarmentLists; ++i) {
      auto& items = (*category).*kLists[i].field;
      if (!items) items.emplace();
      for (const auto& item : *items) {
        item->type = ItemData::types::CLOTH;
        // Only free garments of an active catalogue count as active here: price 0 does, price 50
        // does not.
        item->isCatalogueActive = category->isActive && item->price <= 0;
        item->bundleName = "";
      }
    }
    // Only garments are taken from the shipped file, so the other two lists are dropped.
    category->objects.reset();
    category->backgrounds.reset();
    shipped.push_back(std::move(*category));
  }
}

// A catalogue with a url registers its pack under the catalogue's name, and the same name goes on
// each item, which links the item to its pack. Unset lists are made empty on the way.
void CataloguesData::SetMetaData(Categories& category) {
  std::string bundle;
  if (category.url) {
    Log::Debug("ACA");
    Data* app = Data::Instance();
    if (app && app->bundlesManager) app->bundlesManager->AddBundle(*category.url, category.name);
    bundle = category.name;
  }
  for (const ListName& list : kLists) {
    auto& items = category.*list.field;
    if (!items) items.emplace();
    for (const auto& item : *items) {
      item->type = list.type;
      item->isCatalogueActive = category.isActive;
      item->bundleName = bundle;
    }
  }
}

// A part that is not one of the seven garment names gets the shoe list, and that includes
// "objects" and "backgrounds". The reference points into `category` or to a shared empty list, so
// it must not be kept longer than the category.
const CataloguesData::ItemList& CataloguesData::GetDataByPart(const Categories& category, const std::string& part) {
  static const ItemList kEmpty;
  for (size_t i = 0; i < kGarmentLists; ++i) {
    if (part == kLists[i].name) {
      const auto& list = category.*kLists[i].field;
      return list ? *list : kEmpty;
    }
  }
  return category.shoe ? *category.shoe : kEmpty;
}

// Items marked BI match either sex. The result holds shared pointers, so its items stay alive
// after a new server answer replaces `categories`.
CataloguesData::ItemList CataloguesData::GetAllClothesOf(const std::string& part, sexs sex) const {
  ItemList out;
  for (const Categories& category : loadedFromServer ? categories : shipped)
    for (const auto& item : GetDataByPart(category, part))
      if (item && (item->sex == sex || item->sex == sexs::BI)) out.push_back(item);
  return out;
}
