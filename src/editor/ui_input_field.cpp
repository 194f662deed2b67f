#include "editor/ui_input_field.h"

#include "app/events.h"
#include "editor/object_signal.h"
#include "engine/node.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "records/so_data.h"

std::string UIInputField::Clean(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '|' || c == '#' || c == '/' || c == '"' || c == '&' || c == '*') c = ' ';
  return out;
}

void UIInputField::Start() {
  Close();
  Events::OnInputField.Add(this, &UIInputField::OnInputField);
  Events::OnInputFieldAction.Add(this, &UIInputField::OnInputFieldAction);
  Events::ChangeMainState.Add(this, &UIInputField::ChangeMainState);
  subscribed_ = true;
}

void UIInputField::OnDestroy() {
  if (!subscribed_) return;
  Events::OnInputField.Remove(this, &UIInputField::OnInputField);
  Events::OnInputFieldAction.Remove(this, &UIInputField::OnInputFieldAction);
  Events::ChangeMainState.Remove(this, &UIInputField::ChangeMainState);
  subscribed_ = false;
}

bool UIInputField::IsOpen() const { return panel && panel->ActiveSelf(); }

void UIInputField::Open() {
  // A moment later, so the device keyboard opens over a panel that is already shown.
  Invoke(
      [this] {
        if (field && IsOpen()) field->Focus();
      },
      0.1);
  if (panel) panel->SetActive(true);
}

void UIInputField::Close() {
  if (field) field->Blur();
  if (panel) panel->SetActive(false);
}

void UIInputField::OnInputField(ObjectSignal* signal) {
  if (titleField) titleField->text.clear();
  objectSignal = signal;
  editingBalloon_ = signal != nullptr;
  // A balloon without text leaves whatever the field held last.
  if (signal && signal->data && !signal->data->customizationSerialized.empty() && field)
    field->SetText(signal->data->customizationSerialized, false);
  Open();
}

void UIInputField::OnInputFieldAction(const std::string& title, const std::string& text,
                                      const std::function<void(const std::string&)>& onDone) {
  objectSignal.Reset();
  editingBalloon_ = false;
  if (titleField) titleField->text = title;
  if (field) field->SetText(text, false);
  OnDone = onDone;
  Open();
}

void UIInputField::Done() {
  const std::string text = Clean(field ? field->GetText() : std::string());
  if (text.empty()) {
    Events::OnUiSfx.Invoke(UiSfxType::WRONG);
    return;
  }
  Events::OnUiSfx.Invoke(UiSfxType::OK);
  Close();
  if (ObjectSignal* signal = objectSignal.Get()) {
    signal->SetField(text);
    if (onBalloonEdited) onBalloonEdited();
  } else if (editingBalloon_) {
    // The balloon was removed (or its keyframe left) while the panel was open: nothing to set.
  } else if (OnDone) {
    auto done = OnDone;  // the receiver may ask for another text
    done(text);
  }
}

void UIInputField::Cancel() {
  Events::OnUiSfx.Invoke(UiSfxType::CANCEL);
  OnDone = nullptr;
  Close();
}

// ------------------------------------------------------------------ yes/no panel

void UIConfirmationSignal::Start() {
  SetOff();
  Events::OnConfirmationSignal.Add(this, &UIConfirmationSignal::OnConfirmationSignal);
  subscribed_ = true;
}

void UIConfirmationSignal::OnDestroy() {
  if (!subscribed_) return;
  Events::OnConfirmationSignal.Remove(this, &UIConfirmationSignal::OnConfirmationSignal);
  subscribed_ = false;
}

bool UIConfirmationSignal::IsOpen() const { return panel && panel->ActiveSelf(); }

void UIConfirmationSignal::OnConfirmationSignal(const std::string& text, const std::function<void(bool)>& onDone) {
  if (field) field->text = text;
  OnDone = onDone;
  if (panel) panel->SetActive(true);
}

void UIConfirmationSignal::SetOff() {
  if (panel) panel->SetActive(false);
}

void UIConfirmationSignal::Answer(bool yes) {
  // Closed before the answer runs: the handler may ask a new question, which must stay open.
  auto done = std::move(OnDone);
  OnDone = nullptr;
  SetOff();
  if (done) done(yes);
}
