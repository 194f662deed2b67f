/*
 * Keeps one look per preset character in step across three places: the list in memory, the
 * settings store and the preset records. Awake copies the records' looks into the list, then Start
 * replaces them with remembered ones and subscribes to later changes. Each change arrives as a
 * customization string whose first field is the character's index.
 */
#include "customization/my_avatars.h"

#include "app/data.h"
#include "app/events.h"
#include "economy/items.h"
#include "film/scenes_data.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "records/text.h"

namespace {

std::vector<std::shared_ptr<SOAvatarData>>* Presets() {
  Data* data = Data::Instance();
  return data && data->items ? &data->items->avatars : nullptr;
}

}  // namespace

void MyAvatars::Awake() {
  // A null preset still takes a slot, so list positions keep matching the preset indexes.
  if (auto* presets = Presets())
    for (const auto& preset : *presets) customizationsSerialized.push_back(preset ? preset->customizationSerialized : "");
}

platform::SettingsStore* MyAvatars::Store() const {
  if (store) return store;
  Data* data = Data::Instance();
  return data ? data->store : nullptr;
}

void MyAvatars::Start() {
  auto* presets = Presets();
  platform::SettingsStore* s = Store();
  for (size_t i = 0; i < customizationsSerialized.size(); ++i) {
    // An empty stored string counts as nothing remembered, and the shipped look stays.
    const std::string remembered = s ? s->GetString(kKeyPrefix + std::to_string(i)) : std::string();
    const std::string& look = remembered.empty() ? customizationsSerialized[i] : remembered;
    customizationsSerialized[i] = look;
    if (presets && i < presets->size() && (*presets)[i]) (*presets)[i]->customizationSerialized = look;
  }
  Events::SetNewCustomization.Add(this, &MyAvatars::SetNewCustomization);
  subscribed_ = true;
}

// The flag keeps the removal paired with the subscription made in Start.
void MyAvatars::OnDestroy() {
  if (subscribed_) Events::SetNewCustomization.Remove(this, &MyAvatars::SetNewCustomization);
  subscribed_ = false;
}

bool MyAvatars::EditingMyStory() {
  Data* data = Data::Instance();
  ScenesData* films = data ? data->scenesData : nullptr;
  // A film not yet in any list is a new story of the user's own.
  return !films || !films->currentFilmData || films->currentFilmData->IsMyStory();
}

void MyAvatars::SetNewCustomization(const std::string& data) {
  if (!EditingMyStory()) return;
  const auto fields = SplitText(data, '*');
  if (fields.size() < 2) return;
  // The index comes from keyframe text, which other users write: only a preset's index counts.
  int index = 0;
  if (!ParseStoredInt(fields[0], &index) || index < 0 || static_cast<size_t>(index) >= customizationsSerialized.size())
    return;
  SetNewStyle(index, data);
}

// The list and the preset record take the look in either case, but the store is written only while
// the user's own story is edited and only when the text differs. A look set in another story is
// therefore not remembered at the next start.
void MyAvatars::SetNewStyle(int characterID, const std::string& data) {
  if (characterID < 0 || static_cast<size_t>(characterID) >= customizationsSerialized.size()) {
    platform::Log::Warning("MyAvatars: no preset character " + std::to_string(characterID));
    return;
  }
  const std::string key = kKeyPrefix + std::to_string(characterID);
  if (EditingMyStory())
    if (platform::SettingsStore* s = Store(); s && s->GetString(key) != data) s->SetString(key, data);
  customizationsSerialized[characterID] = data;
  if (auto* presets = Presets(); presets && static_cast<size_t>(characterID) < presets->size() && (*presets)[characterID])
    (*presets)[characterID]->customizationSerialized = data;
}
