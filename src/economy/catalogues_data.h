// CataloguesData: the market catalogues downloaded at start, completed, and turned into the prop
// and background records of the palettes.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/customization_data.h"
#include "records/categories.h"
#include "records/item_data.h"
#include "engine/component.h"
#include "platform/json.h"

class CataloguesData : public engine::Component {
 public:
  using ItemData = ::ItemData;
  using ItemList = Categories::ItemList;
  // The answer of the catalogue read: records keyed by catalogue name, in response order.
  using Records = std::vector<std::pair<std::string, platform::Json>>;

  std::vector<Categories> categories;
  // The garments that ship with the app, listed until the backend's catalogue answers (with no
  // network it never does). Nothing is for sale then: a priced garment is on offer to nobody,
  // so it shows only to a child who owns it; the free ones show to everyone.
  std::vector<Categories> shipped;
  bool loadedFromServer = false;
  // Where pack addresses must resolve (the app's data folder); empty: the app state's packs'.
  std::filesystem::path dataFolder;

  // Handler of the catalogue read. Records that cannot be used whole (a hostile name or pack
  // address) and items that cannot (a hostile partName, a bad price or sex) are skipped and
  // logged; the rest load.
  void OnLoadCatalogueFromServer(const Records* data, bool succes);
  // Reads `shipped` from the shipped catalogue file (the catalogue's wire form); catalogues whose
  // art comes in a pack are left out. An unusable file is logged and leaves none.
  void LoadShippedGarments(const std::filesystem::path& file);

  // Every garment of kind `part` that fits `sex` (or fits both), over all catalogues in order
  // (the shipped ones until the backend's have answered); not de-duplicated.
  ItemList GetAllClothesOf(const std::string& part, sexs sex) const;
  // The list of `category` for kind `part`; any name but the six others gives the shoes.
  static const ItemList& GetDataByPart(const Categories& category, const std::string& part);

  // One catalogue record read from its JSON; nothing when the record cannot be used at all.
  static std::optional<Categories> FromJson(const std::string& key, const platform::Json& record);
  // A catalogue name or item partName: one plain path segment that is also a database key (an
  // owned item is a key on the backend), so it can neither leave the art folders nor break the
  // inventory's texts.
  static bool IsSafeName(std::string_view name);
  // A pack address: relative, no "..", backslash, scheme or NUL, resolving inside `dataFolder`.
  static bool IsSafePackUrl(const std::filesystem::path& dataFolder, const std::string& url, const std::string& name);

  // Completes one catalogue: pack registration, absent lists made empty, items stamped.
  void SetMetaData(Categories& category);

 protected:
  void Start() override;
};
