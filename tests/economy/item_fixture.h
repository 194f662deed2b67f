// A catalogue item for tests, as the catalogue would stamp it (active).
#pragma once

#include <memory>
#include <string>

#include "records/item_data.h"

namespace economy_test {

inline std::shared_ptr<ItemData> Item(ItemData::types type, const std::string& part, int id = 0, sexs sex = sexs::BI,
                                      int price = 0) {
  auto i = std::make_shared<ItemData>();
  i->type = type;
  i->partName = part;
  i->id = id;
  i->sex = sex;
  i->price = price;
  i->isCatalogueActive = true;
  return i;
}

}  // namespace economy_test
