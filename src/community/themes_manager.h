// ThemesManager: the challenge list ("Desafíos") and the selected challenge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "records/show_type.h"

class ThemesManager : public engine::Component {
 public:
  struct Winner {
    std::string userID;
    std::string filmID;
  };
  struct Theme {
    std::string videoId;
    std::string id;
    std::string name;
    int64_t timestamp = 0;
    std::optional<std::vector<Winner>> winners;  // absent until chosen
  };
  using ShowType = ::ShowType;

  std::vector<Theme> themes;  // newest first
  ShowType showType = ShowType::BEST;
  int paginationLimit = 25;
};
