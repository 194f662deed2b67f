/*
 * Keeps owned items in three in-memory lists and writes each purchase either to the settings store
 * (signed out) or to the backend (signed in). A token update while signed in starts a move if the
 * device still holds a copy: the lists are reloaded from it, each entry is sent, the answers are
 * counted down, and the last one decides whether the copy is emptied. The account is read
 * afterwards, and its answers are merged into the lists, not swapped for them.
 */
#include "economy/inventory.h"

#include "app/data.h"
#include "app/events.h"
#include "backend/backend_client.h"
#include "backend/user_data.h"
#include "records/text.h"
#include "platform/log.h"
#include "platform/settings_store.h"

using platform::Log;

namespace {

constexpr const char* kClothesKey = "inventory_clothes";
constexpr const char* kObjectsKey = "inventory_objects";
constexpr const char* kBackgroundsKey = "inventory_backgrounds";

// ParseClothEntry matches these exact words, so a changed spelling would make stored GIRL and BOY
// garments read back as BI.
const char* SexName(sexs sex) {
  switch (sex) {
    case sexs::GIRL: return "GIRL";
    case sexs::BOY: return "BOY";
    default: return "BI";
  }
}

std::shared_ptr<ItemData> Named(ItemData::types type, std::string_view partName) {
  auto item = std::make_shared<ItemData>();
  item->type = type;
  item->partName = std::string(partName);
  return item;
}

// partName is only the kind of garment, so id and sex must match too: hair:3:GIRL and hair:3:BOY
// are two different things to own.
bool SameCloth(const ItemData& a, const ItemData& b) {
  return a.id == b.id && a.partName == b.partName && a.sex == b.sex;
}

FirebaseAuthManager* Backend() {
  Data* data = Data::Instance();
  return data ? data->firebaseAuthManager : nullptr;
}

}  // namespace

Inventory::Inventory(platform::SettingsStore* store) : store_(store) {}

const char* Inventory::TypeName(ItemData::types type) {
  switch (type) {
    case ItemData::types::CLOTH: return "CLOTH";
    case ItemData::types::OBJECT: return "OBJECT";
    default: return "BACKGROUND";
  }
}

std::string Inventory::ClothEntry(const ItemData& item) {
  return item.partName + ":" + std::to_string(item.id) + ":" + SexName(item.sex);
}

// "hair:3:GIRL" gives part hair, id 3, GIRL; "hair:3" is accepted as BI, as is an unknown third
// word. "hair", ":3:GIRL" and "hair:x" give null.
std::shared_ptr<ItemData> Inventory::ParseClothEntry(std::string_view entry) {
  const auto parts = SplitText(entry, ':');
  if (parts.size() < 2 || parts[0].empty()) return nullptr;
  int id = 0;
  if (!ParseInteger(parts[1], &id)) return nullptr;
  auto item = Named(ItemData::types::CLOTH, parts[0]);
  item->id = id;
  const std::string_view sex = parts.size() > 2 ? parts[2] : std::string_view();
  item->sex = sex == "GIRL" ? sexs::GIRL : sex == "BOY" ? sexs::BOY : sexs::BI;
  return item;
}

bool Inventory::IsLogged() const {
  Data* data = Data::Instance();
  return data && data->userData && data->userData->IsLogged();
}

Inventory::ItemList& Inventory::ListOf(ItemData::types type) {
  switch (type) {
    case ItemData::types::CLOTH: return clothes;
    case ItemData::types::OBJECT: return objects;
    default: return backgrounds;
  }
}

void Inventory::Start() {
  // When signed in, the lists stay empty here and are filled by a later token update.
  if (!IsLogged()) LoadFromDevice();
  Events::OnBuyitem.Add(this, &Inventory::OnBuyitem);
  Events::OnTokenUpdated.Add(this, &Inventory::OnTokenUpdated);
}

void Inventory::OnDestroy() {
  Events::OnBuyitem.Remove(this, &Inventory::OnBuyitem);
  Events::OnTokenUpdated.Remove(this, &Inventory::OnTokenUpdated);
}

bool Inventory::HasItem(const ItemData& itemData) const {
  // Props and backgrounds are stored by name alone, without an id, so the name is all there is to
  // compare.
  for (const ItemList* list : {&backgrounds, &objects})
    for (const auto& owned : *list)
      if (owned && owned->partName == itemData.partName) return true;
  for (const auto& owned : clothes)
    if (owned && SameCloth(*owned, itemData)) return true;
  return false;
}

bool Inventory::CanUse(const ItemData& itemData) const {
  return HasItem(itemData) || (itemData.price <= 0 && itemData.isCatalogueActive);
}

void Inventory::LoadFromDevice() {
  clothes.clear();
  objects.clear();
  backgrounds.clear();
  if (!store_) return;
  const std::string clothText = store_->GetString(kClothesKey);
  for (std::string_view piece : SplitText(clothText, '_')) {
    // Each saved entry ends with its separator, so the split leaves an empty last piece; an empty
    // store gives nothing to add.
    if (piece.empty()) continue;
    if (auto item = ParseClothEntry(piece))
      clothes.push_back(std::move(item));
    else
      Log::Warning("Inventory: skipped the unreadable garment entry " + std::string(piece));
  }
  for (auto [key, type] : {std::pair{kObjectsKey, ItemData::types::OBJECT},
                           std::pair{kBackgroundsKey, ItemData::types::BACKGROUND}}) {
    const std::string text = store_->GetString(key);
    for (std::string_view piece : SplitText(text, ':'))
      if (!piece.empty()) ListOf(type).push_back(Named(type, piece));
  }
}

void Inventory::SaveCloth() {
  std::string text;
  // The whole list is rewritten each time, for example "hair:3:GIRL_shoes:12:BI_". A failed write
  // is logged and the item stays owned in memory.
  for (const auto& item : clothes) text += ClothEntry(*item) + "_";
  serializableField = text;
  if (store_ && !store_->SetString(kClothesKey, text)) Log::Error("Inventory: the garments could not be stored");
}

// For props and backgrounds only: a CLOTH type would write garment names under the backgrounds
// key. The separator is ':' because these names may contain '_'.
void Inventory::Save(ItemData::types type) {
  std::string text;
  for (const auto& item : ListOf(type)) text += item->partName + ":";
  serializableField = text;
  Log::Debug(text);
  const char* key = type == ItemData::types::OBJECT ? kObjectsKey : kBackgroundsKey;
  if (store_ && !store_->SetString(key, text)) Log::Error("Inventory: the owned items could not be stored");
}

void Inventory::SendToServer(ItemData::types type, const std::string& entry) {
  if (FirebaseAuthManager* backend = Backend()) backend->InventoryItemToServer(TypeName(type), entry);
}

void Inventory::OnBuyitem(const std::shared_ptr<ItemData>& itemData) {
  if (!itemData || HasItem(*itemData)) return;
  const ItemData::types type = itemData->type;
  // Listed before it is stored or sent, so HasItem is true at once and a repeated purchase event
  // stops at the check above.
  ListOf(type).push_back(itemData);
  const bool signedIn = IsLogged();
  if (type == ItemData::types::CLOTH) {
    if (signedIn)
      SendToServer(type, ClothEntry(*itemData));
    else
      SaveCloth();
  } else if (signedIn) {
    SendToServer(type, itemData->partName);
  } else {
    Save(type);
  }
}

void Inventory::OnTokenUpdated() {
  // A move to the account that failed earlier is tried again; it reads the account afterwards.
  if (IsLogged() && HasDeviceCopy() && migrationsPending_ == 0) {
    // Replaces the lists with the device copy, because MigrateDataToServer sends whatever they
    // hold and account items should not be sent back.
    LoadFromDevice();
    MigrateDataToServer();
    return;
  }
  LoadInventaryFromServer();
}

void Inventory::LoadInventaryFromServer() {
  FirebaseAuthManager* backend = Backend();
  if (!backend) return;
  // The answers may come after this component is gone, so the callbacks test a Ref instead of
  // using `this`.
  engine::Ref<Inventory> self(this);
  for (const char* type : {"OBJECT", "CLOTH", "BACKGROUND"}) {
    backend->LoadInventoryItemFromServer(type, [self](const Keys* keys, const std::string& t, bool ok) {
      if (self) self->OnLoadItemsFromServer(keys, t, ok);
    });
  }
}

void Inventory::OnLoadItemsFromServer(const Keys* items, const std::string& type, bool succes) {
  // A failed read leaves the lists as they were.
  if (!succes || !items) return;
  for (const std::string& key : *items) {
    std::shared_ptr<ItemData> item;
    if (type == "CLOTH") {
      item = ParseClothEntry(key);
    } else if (type == "OBJECT") {
      item = Named(ItemData::types::OBJECT, key);
    } else if (type == "BACKGROUND") {
      item = Named(ItemData::types::BACKGROUND, key);
    }
    // Null for a garment entry that does not parse and for a type other than the three names
    // above.
    if (!item) {
      Log::Warning("Inventory: skipped the unreadable " + type + " entry " + key);
      continue;
    }
    // Token renewals read the lists again; what is already owned is not listed twice.
    if (!HasItem(*item)) ListOf(item->type).push_back(std::move(item));
  }
}

void Inventory::MigrateDataToServer() {
  FirebaseAuthManager* backend = Backend();
  if (!backend) return;
  // Collected first so that the full count is set before the first send. If the backend answered
  // at once and the count grew item by item, it would reach zero after the first answer and empty
  // the device copy too early.
  std::vector<std::pair<ItemData::types, std::string>> entries;
  for (const auto& item : clothes) entries.emplace_back(ItemData::types::CLOTH, ClothEntry(*item));
  for (const auto& item : objects) entries.emplace_back(ItemData::types::OBJECT, item->partName);
  for (const auto& item : backgrounds) entries.emplace_back(ItemData::types::BACKGROUND, item->partName);
  if (entries.empty()) {
    // With nothing to send the move counts as done, and the account is still read.
    OnMigrated(true);
    return;
  }
  // Another move still on its way answers into the same count.
  migrationsPending_ += static_cast<int>(entries.size());
  engine::Ref<Inventory> self(this);
  for (const auto& [type, entry] : entries) {
    backend->InventoryItemToServer(TypeName(type), entry, [self](bool ok) {
      if (!self) return;
      if (!ok) self->migrationFailed_ = true;
      // With three entries the count goes 3, 2, 1, 0. If the second fails, the flag is remembered
      // until the third answer, and OnMigrated gets false. The flag is reset before that call so
      // the next try starts clean.
      if (--self->migrationsPending_ == 0) {
        const bool allSent = !self->migrationFailed_;
        self->migrationFailed_ = false;
        self->OnMigrated(allSent);
      }
    });
  }
}

void Inventory::OnMigrated(bool allSent) {
  if (allSent) {
    if (store_) {
      // One transaction for the three keys, so the copy is emptied as a whole. The empty texts are
      // what HasDeviceCopy takes as no copy.
      auto tx = store_->BeginTransaction();
      store_->SetString(kClothesKey, "");
      store_->SetString(kObjectsKey, "");
      store_->SetString(kBackgroundsKey, "");
      if (!tx.Commit()) Log::Error("Inventory: the device copy could not be emptied");
    }
  } else {
    Log::Warning("Inventory: not every owned item reached the account; the device copy stays for the next try");
  }
  LoadInventaryFromServer();
}

bool Inventory::HasDeviceCopy() const {
  if (!store_) return false;
  for (const char* key : {kClothesKey, kObjectsKey, kBackgroundsKey})
    if (!store_->GetString(key).empty()) return true;
  return false;
}
