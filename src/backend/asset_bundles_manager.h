// AssetBundlesManager: the asset packs named by the catalogues, loaded from the data folder and
// handed out by name; AssetBundle is one opened pack.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/render_device.h"
#include "records/so_data.h"

struct zip;

// A pack is a zip file whose assets sit under "assets/update_assets/<pack name>/...". Asset
// names are stored in lower case, so every lookup ignores case.
class AssetBundle {
 public:
  // Largest asset read out of a pack; a bigger entry is refused rather than inflated.
  static constexpr uint64_t kMaxAssetBytes = 64ull << 20;

  // Nothing (with `error`) when the file is missing, not a zip or inconsistent.
  static std::shared_ptr<AssetBundle> Open(const std::filesystem::path& file, std::string* error = nullptr);
  ~AssetBundle();
  AssetBundle(const AssetBundle&) = delete;
  AssetBundle& operator=(const AssetBundle&) = delete;

  // Every file in the pack, as stored, in the pack's order.
  const std::vector<std::string>& GetAllAssetNames() const { return names_; }
  bool Contains(std::string_view path) const;
  std::optional<std::vector<uint8_t>> ReadAsset(std::string_view path, std::string* error = nullptr) const;
  // A picture of the pack (PNG, JPEG or SVG), decoded once; null (logged) when absent or bad.
  engine::TexturePtr LoadSprite(std::string_view path);

 private:
  AssetBundle() = default;
  std::optional<uint64_t> Find(std::string_view path) const;

  zip* archive_ = nullptr;
  std::vector<std::string> names_;
  std::map<std::string, uint64_t, std::less<>> index_;  // lower-case name -> entry
  std::map<std::string, engine::TexturePtr, std::less<>> sprites_;
};

class AssetBundlesManager : public engine::Component, public PackSprites {
 public:
  struct AssetBundleData {
    std::string url;   // the full address the pack was loaded from
    std::string name;  // the catalogue's name
    std::shared_ptr<AssetBundle> bundle;
  };

  std::vector<AssetBundleData> bundlesData;
  // The app's data folder; packs are only ever read from inside it.
  std::filesystem::path dataPath;
  // Told the names inside each pack once it has loaded (the garment list learns the pack's
  // garments there); connected by whoever owns that list.
  std::function<void(const std::string& name, const std::vector<std::string>& assetNames)> onPackLoaded;
  // Rebuilds the prop and background records once a pack has loaded (Items::AddItems with the
  // loaded catalogues); set by whoever owns the catalogues.
  std::function<void()> refreshItems;

  // Starts loading the pack at data folder + url + name on the next timed step. An address that
  // could leave the data folder is refused, and a pack that cannot be read is skipped; both
  // with a log line.
  void AddBundle(const std::string& url, const std::string& name);
  // The loaded pack of that name; null while it is loading or when it failed.
  std::shared_ptr<AssetBundle> GetBundle(const std::string& name) const;
  engine::TexturePtr LoadSprite(const std::string& bundleName, const std::string& path) override;

  // The pack file for url + name inside `dataPath`, or nothing with the reason: a scheme other
  // than a local file, an absolute path, a ".." step, a backslash or NUL are refused.
  static std::optional<std::filesystem::path> ResolvePackAddress(const std::filesystem::path& dataPath,
                                                                 const std::string& url, const std::string& name,
                                                                 std::string* why = nullptr);

 protected:
  void OnDestroy() override;

 private:
  void LoadPack(const std::string& url, const std::string& name);
};
