/*
 * Opens zip packs from the data folder and serves their files and pictures by name. AddBundle
 * defers to LoadPack, which resolves the address, opens the archive, records it in bundlesData and
 * then runs the two callbacks. LoadSprite finds the pack by name and passes the request on to its
 * AssetBundle, which reads, decodes and caches the picture. Until LoadPack has run, lookups for
 * that pack find nothing.
 */
#include "backend/asset_bundles_manager.h"
#include <zip.h>

#include <algorithm>
#include <cctype>

#include "app/data.h"
#include "engine/image.h"
#include "engine/resources.h"
#include "platform/log.h"

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes, so
  // the cast comes first. Those names are handled byte by byte.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  // The size test must come first: with a shorter text the subtraction would wrap around.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

// --- AssetBundle ---

std::shared_ptr<AssetBundle> AssetBundle::Open(const std::filesystem::path& file, std::string* error) {
  int code = 0;
  // ZIP_CHECKCONS makes libzip check the archive's structure on opening, so an inconsistent pack
  // fails here and not at a later read.
  zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!archive) {
    if (error) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, code);
      *error = zip_error_strerror(&ze);
      zip_error_fini(&ze);
    }
    return nullptr;
  }
  // The constructor is private, which rules out make_shared. From the next line on the bundle owns
  // the archive and closes it in its destructor.
  std::shared_ptr<AssetBundle> bundle(new AssetBundle());
  bundle->archive_ = archive;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (!name) continue;
    std::string entry(name);
    if (entry.empty() || entry.back() == '/') continue;  // folders
    // emplace keeps the first entry when two names differ only in case: with "A.png" and "a.png" a
    // lookup reads "A.png", while names_ lists both.
    bundle->index_.emplace(Lower(entry), static_cast<uint64_t>(i));
    bundle->names_.push_back(std::move(entry));
  }
  return bundle;
}

AssetBundle::~AssetBundle() {
  // zip_discard closes the archive without writing anything back.
  if (archive_) zip_discard(archive_);
}

std::optional<uint64_t> AssetBundle::Find(std::string_view path) const {
  auto it = index_.find(Lower(path));
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

bool AssetBundle::Contains(std::string_view path) const { return Find(path).has_value(); }

std::optional<std::vector<uint8_t>> AssetBundle::ReadAsset(std::string_view path, std::string* error) const {
  const auto entry = Find(path);
  if (!entry) {
    if (error) *error = "no such asset";
    return std::nullopt;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  // The size must be marked valid as well, since the limit check and the buffer below depend on
  // it.
  if (zip_stat_index(archive_, *entry, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
    if (error) *error = zip_strerror(archive_);
    return std::nullopt;
  }
  // The limit is 64 << 20 = 67108864 bytes; an entry of exactly that size still passes. The check
  // runs before any memory is reserved for the content.
  if (st.size > kMaxAssetBytes) {
    if (error) *error = "asset larger than " + std::to_string(kMaxAssetBytes) + " bytes";
    return std::nullopt;
  }
  zip_file_t* f = zip_fopen_index(archive_, *entry, 0);
  if (!f) {
    if (error) *error = zip_strerror(archive_);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(st.size));
  // An empty file is a valid asset: it skips the read, and 0 bytes got equals the size of 0.
  const zip_int64_t got = bytes.empty() ? 0 : zip_fread(f, bytes.data(), bytes.size());
  // A damaged entry shows as a short read or a checksum failure on close.
  const bool ok = got == static_cast<zip_int64_t>(bytes.size()) && zip_fclose(f) == 0;
  if (!ok) {
    if (error) *error = "damaged entry";
    return std::nullopt;
  }
  return bytes;
}

engine::TexturePtr AssetBundle::LoadSprite(std::string_view path) {
  const std::string key = Lower(path);
  // A stored null counts as a hit too, so a picture that failed before returns null at once.
  if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
  std::string error;
  auto bytes = ReadAsset(key, &error);
  std::optional<engine::Image> image;
  // The suffix alone chooses the decoder. The key is already lower case, so "Hat.SVG" also goes to
  // the SVG decoder.
  if (bytes) image = EndsWith(key, ".svg") ? engine::Image::DecodeSvg(*bytes, 0, 0, &error) : engine::Image::Decode(*bytes, &error);
  engine::TexturePtr texture;
  if (image && !image->Empty())
    texture = engine::Texture::FromImage(std::move(*image), key);
  else
    platform::Log::Warning("AssetBundle: sprite " + key + " not usable (" + error + ")");
  // Failures are stored as well, which keeps a bad picture from being read and logged at each
  // request.
  sprites_.emplace(key, texture);
  return texture;
}

// --- AssetBundlesManager ---

void AssetBundlesManager::OnDestroy() {
  // Cleared only while it still points here, so a newer manager that took the place stays
  // registered.
  if (Data* data = Data::Instance(); data && data->packSprites == this) data->packSprites = nullptr;
}

// Works on the text alone, so the file need not exist. With the data folder "/data", url
// "file:packs/" and name "cats", the joined "file:packs/cats" loses its scheme and gives
// "/data/packs/cats".
std::optional<std::filesystem::path> AssetBundlesManager::ResolvePackAddress(const std::filesystem::path& dataPath,
                                                                             const std::string& url,
                                                                             const std::string& name,
                                                                             std::string* why) {
  auto refuse = [why](const char* reason) -> std::optional<std::filesystem::path> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (dataPath.empty()) return refuse("no data folder");
  if (name.empty()) return refuse("no pack name");
  // No separator is added, so url has to end with its own slash.
  std::string rel = url + name;
  if (rel.find('\0') != std::string::npos || rel.find('\\') != std::string::npos)
    return refuse("backslash or NUL in the address");
  // A scheme is letters, digits, "+", "-", "." before the first ":".
  if (const size_t colon = rel.find(':'); colon != std::string::npos) {
    const std::string scheme = Lower(std::string_view(rel).substr(0, colon));
    const bool looksLikeScheme =
        !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0])) &&
        std::all_of(scheme.begin(), scheme.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; });
    // Any colon must end a "file" scheme: "packs/a:b" is refused because "packs/a" contains a
    // slash.
    if (!looksLikeScheme || scheme != "file") return refuse("not a local file address");
    rel.erase(0, colon + 1);
  }
  if (rel.empty() || rel.front() == '/') return refuse("absolute path");
  if (engine::Resources::HasParentStep(rel)) return refuse("\"..\" in the address");
  return (dataPath / rel).lexically_normal();
}

void AssetBundlesManager::AddBundle(const std::string& url, const std::string& name) {
  platform::Log::Debug("ACA2");
  engine::Ref<AssetBundlesManager> self(this);
  // The delay of 0 still goes through Invoke, so the callbacks of LoadPack do not run inside the
  // caller; the reference covers a manager destroyed meanwhile.
  Invoke([self, url, name] {
    if (self) self->LoadPack(url, name);
  }, 0.0);
}

void AssetBundlesManager::LoadPack(const std::string& url, const std::string& name) {
  std::string why;
  const auto file = ResolvePackAddress(dataPath, url, name, &why);
  if (!file) {
    platform::Log::Warning("AssetBundlesManager: pack " + name + " refused, " + why + ": " + url + name);
    return;
  }
  const std::string address = "file://" + file->string();
  platform::Log::Debug(address);
  auto bundle = AssetBundle::Open(*file, &why);
  if (!bundle) {
    platform::Log::Warning("AssetBundlesManager: pack " + name + " skipped, not readable (" + why + ")");
    return;
  }
  // The pack is recorded before the callbacks, so GetBundle already finds it when they run. The
  // names are announced before the records are rebuilt.
  bundlesData.push_back(AssetBundleData{address, name, bundle});
  if (onPackLoaded) onPackLoaded(name, bundle->GetAllAssetNames());
  if (refreshItems) refreshItems();
}

// If a name was loaded twice, the earlier pack is returned.
std::shared_ptr<AssetBundle> AssetBundlesManager::GetBundle(const std::string& name) const {
  for (const auto& entry : bundlesData)
    if (entry.name == name) return entry.bundle;
  return nullptr;
}

engine::TexturePtr AssetBundlesManager::LoadSprite(const std::string& bundleName, const std::string& path) {
  auto bundle = GetBundle(bundleName);
  if (!bundle) {
    platform::Log::Warning("AssetBundlesManager: no loaded pack " + bundleName + " for " + path);
    return nullptr;
  }
  return bundle->LoadSprite(path);
}
