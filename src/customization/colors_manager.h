// ColorsManager: the app's palettes (PaletteData), read from the shipped palette files.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

struct PaletteData {
  std::string palleteName;
  std::vector<engine::Color> colors;  // components 0..1, in the order the picker shows them

  bool HasIndex(int index) const { return index >= 0 && static_cast<size_t>(index) < colors.size(); }
};

class ColorsManager : public engine::Component {
 public:
  std::vector<std::shared_ptr<PaletteData>> all;

  // The first palette named exactly `paletteName`, or null.
  std::shared_ptr<PaletteData> GetPallete(std::string_view paletteName) const;

  // Replaces the palettes with every "<name>.json" of `folder`, in name order
  // ({"name": ..., "colors": ["#rrggbb", ...]}). A file that cannot be read or parsed, or that
  // holds a colour other than "#rrggbb"/"#rrggbbaa", is skipped with a log line; a folder that
  // cannot be listed changes nothing. Returns how many palettes were read.
  int LoadFolder(const std::filesystem::path& folder);
  // One palette from the text of a palette file; nothing (and `error`) when it is unusable.
  static std::optional<PaletteData> ParsePalette(std::string_view text, std::string* error = nullptr);
  // "#rrggbb" or "#rrggbbaa".
  static std::optional<engine::Color> ParseHexColor(std::string_view text);

 protected:
  // The shipped palettes ("palettes/" under the resources' root) are there from creation, so
  // avatars dressed in the same frame are already tinted.
  void Awake() override;
};
