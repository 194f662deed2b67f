// ItemData: the catalogue record every buyable thing carries (garment, prop or background).
#pragma once

#include <cstdint>
#include <string>

#include "records/customization_data.h"

struct ItemData {
  enum class types { CLOTH = 0, OBJECT = 1, BACKGROUND = 2 };

  types type = types::CLOTH;
  std::string partName;
  int32_t id = 0;
  int32_t price = 0;
  sexs sex = sexs::GIRL;
  bool isCatalogueActive = false;
  std::string bundleName;
};
