// MyAvatars: the looks the user gave the preset characters in their own stories, remembered on
// the device and handed to the preset records at every start.
#pragma once

#include <string>
#include <vector>

#include "engine/component.h"

namespace platform {
class SettingsStore;
}

class MyAvatars : public engine::Component {
 public:
  static constexpr const char* kKeyPrefix = "customization_avatar_";

  // One customization string per preset character, by character index; starts as the shipped
  // looks (the preset records' own strings) when the component is made.
  std::vector<std::string> customizationsSerialized;
  platform::SettingsStore* store = nullptr;  // the app state's store unless set

  void SetNewCustomization(const std::string& data);
  void SetNewStyle(int characterID, const std::string& data);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  platform::SettingsStore* Store() const;
  static bool EditingMyStory();
  bool subscribed_ = false;
};
