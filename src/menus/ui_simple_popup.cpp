#include "menus/ui_simple_popup.h"

#include "app/events.h"
#include "engine/node.h"
#include "engine/ui_text.h"

void UISimplePopup::Start() {
  Events::OnSimplePopup.Add(this, &UISimplePopup::OnSimplePopup);
  subscribed_ = true;
  if (panel) panel->SetActive(false);
}

void UISimplePopup::OnDestroy() {
  if (subscribed_) Events::OnSimplePopup.Remove(this, &UISimplePopup::OnSimplePopup);
  subscribed_ = false;
}

void UISimplePopup::OnSimplePopup(const std::string& titleText, const std::string& text) {
  // Over every panel open at the time (a reward after an ad from the market, a refusal, the
  // gate's "Muy Bien!" just after the share sheet it let through has opened).
  if (panel) {
    panel->SetActive(true);
    panel->SetAsLastSibling();
  }
  if (engine::Text* t = title.Get()) t->text = titleText;
  if (engine::Text* f = field.Get()) f->text = text;
  // Each message schedules its own closing; an earlier one's closing may hide a later one.
  Invoke([this] { SetOff(); }, kShowSeconds);
}

void UISimplePopup::SetOff() {
  if (panel) panel->SetActive(false);
}
