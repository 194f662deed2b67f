/*
 * Turns art file names into customization items and answers lookups over them. Names come from the
 * build-time list, a scan of the asset folders or a downloaded pack, and all three go through
 * SetCustomDataItem, which drops names it cannot parse. LoadShipped and ReloadLocal empty `all`
 * first while AddFromBundle appends, so packs have to be added after either of them. Lookups walk
 * `all` in order and share the stored items instead of copying them.
 */
#include "customization/customizer.h"

#include <algorithm>

#include "platform/log.h"
#include "records/text.h"

// Generated at build time from the art folders.
extern const char* const kShippedCustomizationNames[];
extern const size_t kShippedCustomizationCount;

namespace {

// A BI item fits both sexes, but a request for BI itself is met only by BI items.
bool Fits(sexs itemSex, sexs wanted) { return itemSex == wanted || itemSex == sexs::BI; }

}  // namespace

const std::vector<std::string>& Customizer::ShippedNames() {
  static const std::vector<std::string> names(kShippedCustomizationNames,
                                              kShippedCustomizationNames + kShippedCustomizationCount);
  return names;
}

std::optional<CustomizationData> Customizer::SetCustomDataItem(std::string_view fileName, const std::string& bundleName) {
  const std::string_view stem = fileName.substr(0, fileName.find('.'));
  const auto parts = SplitText(stem, '_');
  // "boy_hair_12_a_red.png" splits into five parts: BOY, kind hair, id 12, part a, palette red.
  // Further parts are ignored.
  if (parts.size() < 5) return std::nullopt;
  int id = 0;
  if (!ParseInteger(parts[2], &id)) return std::nullopt;
  CustomizationData item;
  if (parts[0] == "boy")
    item.sex = sexs::BOY;
  else if (parts[0] == "bi")
    item.sex = sexs::BI;
  else
    item.sex = sexs::GIRL;
  item.cloth = std::string(parts[1]);
  item.id = id;
  item.clothPart = std::string(parts[3]);
  item.colorPallete = std::string(parts[4]);
  item.colorID = 0;
  item.bundleName = bundleName;
  return item;
}

void Customizer::LoadShipped() {
  all.clear();
  for (const std::string& name : ShippedNames())
    if (auto item = SetCustomDataItem(name)) all.push_back(std::make_shared<CustomizationData>(*item));
}

void Customizer::ReloadLocal(const std::filesystem::path& assetsRoot) {
  all.clear();
  for (const char* kind : kArtKinds) {
    // With an error code, a folder that cannot be opened yields no entries instead of throwing, so
    // that kind just stays empty.
    std::error_code ec;
    const auto folder = assetsRoot / "customization" / "all" / kind;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const auto ext = entry.path().extension();
      if (entry.is_regular_file(ec) && (ext == ".png" || ext == ".svg")) names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting makes the order of `all` repeatable, and with it the
    // order GetAllClothesOf reports.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
      if (auto item = SetCustomDataItem(name)) all.push_back(std::make_shared<CustomizationData>(*item));
  }
}

void Customizer::AddFromBundle(const std::string& bundleName, const std::vector<std::string>& assetNames) {
  for (const std::string& asset : assetNames) {
    platform::Log::Debug("Customizer: pack " + bundleName + " asset " + asset);
    const size_t slash = asset.rfind('/');
    const std::string_view last = slash == std::string::npos ? std::string_view(asset) : std::string_view(asset).substr(slash + 1);
    if (auto item = SetCustomDataItem(last, bundleName)) all.push_back(std::make_shared<CustomizationData>(*item));
  }
}

std::vector<std::shared_ptr<CustomizationData>> Customizer::GetAllDataOf(const std::string& clothName, int id, sexs sex) const {
  std::vector<std::shared_ptr<CustomizationData>> out;
  if (CustomizationData::IsColorOnlyKind(clothName)) {
    // Here the id is the colour itself, so it fills both fields and the kind's name becomes the
    // palette.
    auto colour = std::make_shared<CustomizationData>();
    colour->id = id;
    colour->colorID = id;
    colour->colorPallete = clothName;
    out.push_back(std::move(colour));
  }
  for (const auto& item : all)
    if (item && item->cloth == clothName && item->id == id && Fits(item->sex, sex)) out.push_back(item);
  return out;
}

std::vector<int> Customizer::GetAllClothesOf(const std::string& clothName, sexs sex) const {
  // Pieces of one garment share an id, so an id already collected is skipped.
  std::vector<int> ids;
  for (const auto& item : all)
    if (item && item->cloth == clothName && Fits(item->sex, sex) &&
        std::find(ids.begin(), ids.end(), item->id) == ids.end())
      ids.push_back(item->id);
  return ids;
}
