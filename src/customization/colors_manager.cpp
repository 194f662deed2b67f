/*
 * Reads palette files into shared PaletteData and finds them by name. Awake starts the load from
 * the resources root; LoadFolder lists and sorts the files, and ParsePalette turns each text into
 * a palette through ParseHexColor. A colour is known elsewhere by its position in the list, so a
 * palette is taken whole or not at all.
 */
#include "customization/colors_manager.h"

#include <algorithm>
#include <system_error>

#include "engine/resources.h"
#include "platform/data_folder.h"
#include "platform/json.h"
#include "platform/log.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The caller shares ownership, so a palette it holds outlives a later LoadFolder that clears the
// list.
std::shared_ptr<PaletteData> ColorsManager::GetPallete(std::string_view paletteName) const {
  for (const auto& palette : all)
    if (palette && palette->palleteName == paletteName) return palette;
  return nullptr;
}

std::optional<engine::Color> ColorsManager::ParseHexColor(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // Takes two digits per channel: "#ff8000" gives 1, 128/255 (about 0.502) and 0, while alpha
  // keeps its preset 1 unless a fourth pair is there.
  for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
    const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return engine::Color{channels[0], channels[1], channels[2], channels[3]};
}

std::optional<PaletteData> ColorsManager::ParsePalette(std::string_view text, std::string* error) {
  std::string why;
  auto json = platform::ParseJson(text, &why);
  if (!json || !json->is_object()) {
    // `why` holds a message only if parsing failed; valid JSON of another type needs its own.
    if (error) *error = json ? "not a JSON object" : why;
    return std::nullopt;
  }
  PaletteData palette;
  palette.palleteName = platform::GetString(*json, "name");
  if (palette.palleteName.empty()) {
    if (error) *error = "no name";
    return std::nullopt;
  }
  const platform::Json* colors = platform::GetMember(*json, "colors");
  if (!colors || !colors->is_array()) {
    if (error) *error = "no colour list";
    return std::nullopt;
  }
  for (const auto& entry : *colors) {
    std::optional<engine::Color> color;
    if (entry.is_string()) color = ParseHexColor(entry.get<std::string>());
    if (!color) {
      // One bad colour would shift every later index, so the whole palette is refused.
      if (error) *error = "colour " + std::to_string(palette.colors.size()) + " is not #rrggbb";
      return std::nullopt;
    }
    palette.colors.push_back(*color);
  }
  return palette;
}

void ColorsManager::Awake() {
  const std::string& root = engine::Resources::Default().Root();
  std::error_code ec;
  // Checking first keeps a root without a palettes folder from logging a warning.
  if (!root.empty() && std::filesystem::is_directory(std::filesystem::path(root) / "palettes", ec))
    LoadFolder(std::filesystem::path(root) / "palettes");
}

int ColorsManager::LoadFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  // A listing that breaks off midway also ends here, so a partial list does not replace the
  // palettes.
  if (ec) {
    platform::Log::Warning("ColorsManager: palettes folder " + folder.string() + " not readable: " + ec.message());
    return 0;
  }
  // Directory order is unspecified. Sorting makes the result repeatable, and if two files carry
  // the same palette name, GetPallete finds the one whose file sorts first.
  std::sort(files.begin(), files.end());
  // A folder that cannot be listed leaves the palettes there were.
  all.clear();
  int added = 0;
  for (const auto& file : files) {
    std::string error;
    auto text = platform::ReadFile(file, &error);
    std::optional<PaletteData> palette;
    if (text) palette = ParsePalette(*text, &error);
    if (!palette) {
      platform::Log::Warning("ColorsManager: palette " + file.filename().string() + " skipped (" + error + ")");
      continue;
    }
    all.push_back(std::make_shared<PaletteData>(std::move(*palette)));
    ++added;
  }
  return added;
}
