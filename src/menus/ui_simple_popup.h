// UISimplePopup: shows every OnSimplePopup message (a title and a text) for a few seconds.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class UISimplePopup : public engine::Component {
 public:
  static constexpr double kShowSeconds = 6.0;

  engine::Node* panel = nullptr;
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> field;

  void OnSimplePopup(const std::string& titleText, const std::string& text);
  void SetOff();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};
