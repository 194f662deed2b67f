// Customizer: every customization item the app knows (shipped art and loaded packs), by kind.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "records/customization_data.h"

class Customizer : public engine::Component {
 public:
  // The seven art kinds, in the order their folders are read.
  static constexpr const char* kArtKinds[] = {"dress", "hair", "hat", "pants", "shoe", "glasses", "accesories"};

  std::vector<std::shared_ptr<CustomizationData>> all;

  // The list stored with the app at build time, from the art file names.
  static const std::vector<std::string>& ShippedNames();
  // Fills `all` from the stored list.
  void LoadShipped();
  // Development mode: clears `all` and scans customization/all/<kind>/ under the assets root,
  // kind by kind, for pictures (.png, or .svg as this build draws them).
  void ReloadLocal(const std::filesystem::path& assetsRoot);

  // A downloaded pack's asset names (any folder; the last "/" component is parsed).
  void AddFromBundle(const std::string& bundleName, const std::vector<std::string>& assetNames);

  // Colour-only kinds first give one colour item; then the entries of that kind and id that fit.
  std::vector<std::shared_ptr<CustomizationData>> GetAllDataOf(const std::string& clothName, int id, sexs sex) const;
  // Distinct ids of a kind that fit `sex`, in order of first appearance.
  std::vector<int> GetAllClothesOf(const std::string& clothName, sexs sex) const;

  // The file-name grammar: sex_kind_id_letter_palette[_...][.ext]; nothing for names that do
  // not follow it (fewer than five components, or an id that is not a number).
  static std::optional<CustomizationData> SetCustomDataItem(std::string_view fileName, const std::string& bundleName = "");
};
