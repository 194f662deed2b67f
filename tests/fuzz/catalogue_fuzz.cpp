// The market catalogues' answer as JSON text from the database: read record by record, loaded
// by the catalogue (pack addresses checked against a data folder) and turned into the palettes'
// props and backgrounds.
#include "economy/catalogues_data.h"
#include "economy/items.h"
#include "engine/engine.h"
#include "platform/json.h"
#include "platform/log.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Built once and kept for the whole run, so the catalogue and items carry over from one input to
// the next.
struct Harness {
  Harness() {
    platform::Log::SetLevel(platform::LogLevel::Error);
    dir = (std::filesystem::temp_directory_path() / "historias-catalogue-fuzz-XXXXXX").string();
    // mkdtemp writes the final name into dir. Without a folder there is nothing to check pack
    // addresses against, so the run stops.
    if (!::mkdtemp(dir.data())) std::abort();
    engine::Node* app = engine.CreateNode("app");
    catalogues = app->AddComponent<CataloguesData>();
    catalogues->dataFolder = dir;
    items = app->AddComponent<Items>();
  }
  ~Harness() { std::filesystem::remove_all(dir); }
  std::string dir;
  engine::Engine engine{std::make_unique<engine::ManualClock>()};
  CataloguesData* catalogues = nullptr;
  Items* items = nullptr;
};

const char* const kParts[] = {"hat", "dress", "pants", "shoe", "glasses", "accesories", "hair", "objects", "?"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static Harness h;
  if (size > 256 * 1024) return 0;
  const auto json = platform::ParseJson(std::string_view(reinterpret_cast<const char*>(bytes), size));
  if (!json || !json->is_object()) return 0;
  CataloguesData::Records records;
  for (const auto& [key, value] : json->items()) {
    // Each value is parsed here, even a number or string, and the result is dropped: surviving it
    // is the test. Just the objects go on into records, as the catalogue's input.
    CataloguesData::FromJson(key, value);
    if (value.is_object()) records.emplace_back(key, value);
  }
  h.catalogues->OnLoadCatalogueFromServer(&records, true);
  // Asks for each part with all three sex values. A null item aborts, which the fuzzer reports as
  // a failure.
  for (const char* part : kParts)
    for (sexs sex : {sexs::GIRL, sexs::BOY, sexs::BI})
      for (const auto& item : h.catalogues->GetAllClothesOf(part, sex))
        if (!item) std::abort();
  // Comes after the load, which supplies the categories that are turned into props and
  // backgrounds.
  h.items->AddItems(h.catalogues->categories);
  return 0;
}
