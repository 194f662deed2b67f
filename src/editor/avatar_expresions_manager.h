// AvatarExpresionsManager: plays an avatar's facial expressions on its head.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"

struct SOExpData;
class Avatar;

class AvatarExpresionsManager : public engine::Component {
 public:
  Avatar* avatar = nullptr;
  // The expression showing; configured default.
  std::shared_ptr<SOExpData> currentExpresion;

  void Init();
  void OnExpression(const std::shared_ptr<SOExpData>& data);
  // Handler of the event: only the avatar with that record id shows it.
  void OnExpression(int avatar_id, const std::shared_ptr<SOExpData>& data);
  // Shows the expression a customization string names ("...*ex_<id>*"); false when it names none
  // or an id no expression has.
  bool SetExpressions(const std::string& customizationSerialized);
  // The expression id a customization string names, if it names one.
  static std::optional<int> ExpressionIdIn(const std::string& customizationSerialized);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};
