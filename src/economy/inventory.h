// Inventory: the catalogue items the user owns; in the settings store while signed out, on the
// backend while signed in, moved there at sign-in.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/item_data.h"
#include "engine/component.h"

namespace platform {
class SettingsStore;
}

class Inventory : public engine::Component {
 public:
  using ItemList = std::vector<std::shared_ptr<ItemData>>;
  using Keys = std::vector<std::string>;

  // `store` may be null (nothing is kept on the device then).
  explicit Inventory(platform::SettingsStore* store);

  ItemList clothes;
  ItemList objects;
  ItemList backgrounds;
  std::string serializableField;

  bool HasItem(const ItemData& itemData) const;
  // The user may use the item without buying it: owned, or free (price 0) in a catalogue on
  // offer. A free item is given, so its button shows no price and opens no purchase dialog.
  bool CanUse(const ItemData& itemData) const;
  void OnBuyitem(const std::shared_ptr<ItemData>& itemData);
  void OnTokenUpdated();
  void LoadInventaryFromServer();
  void OnLoadItemsFromServer(const Keys* items, const std::string& type, bool succes);
  // Sends the device copy to the account, then reads the account's back. The device copy is
  // emptied only once the backend has acknowledged every item, so a failed move loses nothing.
  void MigrateDataToServer();
  // Reads the three lists from the settings store (each emptied first).
  void LoadFromDevice();

  // "hair:3:GIRL"
  static std::string ClothEntry(const ItemData& item);
  // Nothing for an entry without a part kind and a decimal id.
  static std::shared_ptr<ItemData> ParseClothEntry(std::string_view entry);
  static const char* TypeName(ItemData::types type);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool IsLogged() const;
  ItemList& ListOf(ItemData::types type);
  void SaveCloth();
  void Save(ItemData::types type);
  void SendToServer(ItemData::types type, const std::string& entry);
  void OnMigrated(bool allSent);
  bool HasDeviceCopy() const;

  platform::SettingsStore* store_;
  int migrationsPending_ = 0;
  bool migrationFailed_ = false;
};
