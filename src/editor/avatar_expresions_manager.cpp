/*
 * Shows facial expressions on the head animator of the avatar on the same node. An expression
 * arrives as a record, as an event narrowed by record id, or as an id inside a customization
 * string that is looked up among the app's expressions. All three ways end in the one-argument
 * OnExpression, which plays the clip and does nothing without a head animator.
 */
#include "editor/avatar_expresions_manager.h"

#include <vector>

#include "app/data.h"
#include "app/events.h"
#include "economy/items.h"
#include "editor/avatar.h"
#include "film/scene_data.h"
#include "records/so_data.h"
#include "records/text.h"

namespace {
using Handler = void (AvatarExpresionsManager::*)(int, const std::shared_ptr<SOExpData>&);
constexpr Handler kEventHandler = &AvatarExpresionsManager::OnExpression;
}  // namespace

void AvatarExpresionsManager::Init() { avatar = GetComponent<Avatar>(); }

void AvatarExpresionsManager::Start() {
  Events::OnExpression.Add(this, kEventHandler);
  subscribed_ = true;
}

void AvatarExpresionsManager::OnDestroy() {
  if (subscribed_) {
    Events::OnExpression.Remove(this, kEventHandler);
    subscribed_ = false;
  }
  avatar = nullptr;
}

void AvatarExpresionsManager::OnExpression(const std::shared_ptr<SOExpData>& data) {
  engine::Animator* head = avatar ? avatar->GetHeadAnimator() : nullptr;
  if (!data || !head) return;
  if (data->clip.empty()) {
    head->Play("idle");
    return;
  }
  currentExpresion = data;
  head->Play(data->clip);
}

void AvatarExpresionsManager::OnExpression(int avatar_id, const std::shared_ptr<SOExpData>& data) {
  if (avatar && avatar->Id() == avatar_id) OnExpression(data);
}

std::optional<int> AvatarExpresionsManager::ExpressionIdIn(const std::string& s) {
  if (s.size() <= 3) return std::nullopt;
  // "a*ex_12*" splits into "a", "ex_12" and an empty text. The field before the last then splits
  // at "_" into "ex" and "12", which gives 12. Without the closing star that field would be "a",
  // and no id is found.
  const auto fields = SplitText(s, '*');
  if (fields.size() < 2) return std::nullopt;
  // The last field is the empty text after the closing "*".
  const auto parts = SplitText(fields[fields.size() - 2], '_');
  if (parts.size() < 2 || parts[0].substr(0, 2) != "ex") return std::nullopt;
  int id = 0;
  if (!ParseStoredInt(parts[1], &id)) return std::nullopt;
  return id;
}

bool AvatarExpresionsManager::SetExpressions(const std::string& customizationSerialized) {
  const std::optional<int> id = ExpressionIdIn(customizationSerialized);
  if (!id) return false;
  // An id that names no expression counts as none, as in the customization string's reader: the
  // caller then shows the action's own expression.
  if (const Data* app = Data::Instance(); app && app->items)
    for (const auto& e : app->items->expressions)
      if (e && e->id == *id) {
        // True means that the id was found, even if there was no head to play the clip on.
        OnExpression(e);
        return true;
      }
  return false;
}
