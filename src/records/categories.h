// Categories: one market catalogue as it arrives from the backend (its lists of ItemData).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/item_data.h"

struct Categories {
  using ItemList = std::vector<std::shared_ptr<ItemData>>;

  std::string name;
  std::optional<std::string> url;
  bool isActive = false;
  // Absent lists stay absent until the catalogue completes them.
  std::optional<ItemList> dress, hair, hat, pants, shoe, glasses, accesories;
  std::optional<ItemList> objects;
  std::optional<ItemList> backgrounds;
};
