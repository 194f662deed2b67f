/*
 * Connects app events to the shared text panel and the yes/no panel, and passes the outcome back.
 * A text request comes either for a balloon or with a caller's callback; both reach Open, whose
 * two lambdas lead to Accept or Cancelled. objectSignal and editingBalloon_ decide who gets the
 * cleaned text, so both are set before the panel opens.
 */
#include "editor/ui_input_field.h"

#include "app/events.h"
#include "editor/object_signal.h"
#include "engine/node.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "ui/dialogs.h"
#include "records/so_data.h"

// Replaces character by character, so the length is kept: "a|b#c" becomes "a b c".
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
  // Nothing to undo if Start never ran; clearing the flag below makes a repeated call do nothing.
  if (!subscribed_) return;
  Events::OnInputField.Remove(this, &UIInputField::OnInputField);
  Events::OnInputFieldAction.Remove(this, &UIInputField::OnInputFieldAction);
  Events::ChangeMainState.Remove(this, &UIInputField::ChangeMainState);
  subscribed_ = false;
}

bool UIInputField::IsOpen() const { return panel && panel->IsOpen(); }

engine::InputField* UIInputField::Field() const { return panel ? panel->field.Get() : nullptr; }

void UIInputField::Open(const std::string& title, const std::string& text) {
  if (!panel) return;
  panel->Open(title, text, [this](const std::string& typed) { return Accept(typed); }, [this] { Cancelled(); });
}

void UIInputField::Close() {
  if (panel) panel->Close();
}

void UIInputField::OnInputField(ObjectSignal* signal) {
  objectSignal = signal;
  // Kept apart from objectSignal because a null Get() alone can't tell a balloon that has gone
  // from a request that never had one.
  editingBalloon_ = signal != nullptr;
  // A balloon without text leaves whatever the field held last.
  std::string text = panel ? panel->GetText() : std::string();
  if (signal && signal->data && !signal->data->customizationSerialized.empty()) text = signal->data->customizationSerialized;
  Open("", text);
}

void UIInputField::OnInputFieldAction(const std::string& title, const std::string& text,
                                      const std::function<void(const std::string&)>& onDone) {
  // Drops the balloon of an earlier request; otherwise Accept would write this caller's text into
  // it.
  objectSignal.Reset();
  editingBalloon_ = false;
  OnDone = onDone;
  Open(title, text);
}

void UIInputField::Done() {
  if (panel) panel->Confirm();
}

void UIInputField::Cancel() {
  if (panel) panel->Cancel();
}

bool UIInputField::Accept(const std::string& typed) {
  const std::string text = Clean(typed);
  if (text.empty()) {
    Events::OnUiSfx.Invoke(UiSfxType::WRONG);
    return false;  // the panel stays open
  }
  Events::OnUiSfx.Invoke(UiSfxType::OK);
  // The order matters: OnInputField leaves an older OnDone in place, so without the middle branch
  // a text typed for a removed balloon would go to that earlier caller.
  if (ObjectSignal* signal = objectSignal.Get()) {
    signal->SetField(text);
    if (onBalloonEdited) onBalloonEdited();
  } else if (editingBalloon_) {
    // The balloon was removed (or its keyframe left) while the panel was open: nothing to set.
  } else if (OnDone) {
    auto done = OnDone;  // the receiver may ask for another text
    done(text);
  }
  return true;
}

void UIInputField::Cancelled() {
  Events::OnUiSfx.Invoke(UiSfxType::CANCEL);
  // Forgets the caller, so a later confirmation can't reach the callback of a cancelled request.
  OnDone = nullptr;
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

bool UIConfirmationSignal::IsOpen() const { return panel && panel->IsOpen(); }

std::string UIConfirmationSignal::Question() const {
  // A missing panel, a closed one and a missing text component all end as the empty string.
  engine::Text* q = panel && IsOpen() ? panel->question.Get() : nullptr;
  return q ? q->text : std::string();
}

void UIConfirmationSignal::OnConfirmationSignal(const std::string& text, const std::function<void(bool)>& onDone) {
  // The kit's panel replaces a question still open; its handler is then never called, and an
  // answer closes the panel before the handler runs (which may ask again).
  if (panel) panel->Ask(text, onDone);
}

void UIConfirmationSignal::Clicked_OK() {
  if (panel) panel->Answer(true);
}

void UIConfirmationSignal::Clicked_Cancel() {
  if (panel) panel->Answer(false);
}

void UIConfirmationSignal::SetOff() {
  if (panel) panel->Close();
}
