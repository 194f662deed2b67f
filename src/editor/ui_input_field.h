// UIInputField: the shared text panel (balloon texts, story names, challenge fields), opened
// through OnInputField and OnInputFieldAction; the cleaned text goes to the balloon or caller.
#pragma once

#include <functional>
#include <string>

#include "app/data.h"
#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Node;
class Text;
class InputField;
}  // namespace engine
class ObjectSignal;
namespace ui {
class TextPanel;
class YesNoPanel;
}  // namespace ui

// On the UI kit's text panel: its title, field and buttons are the panel's; Return in the field
// confirms like the button.
class UIInputField : public engine::Component {
 public:
  // Configured.
  ui::TextPanel* panel = nullptr;

  engine::Ref<ObjectSignal> objectSignal;
  std::function<void(const std::string&)> OnDone;
  // Run after a balloon's text was set (the film maker's history takes its step there).
  std::function<void()> onBalloonEdited;

  void OnInputField(ObjectSignal* signal);
  void OnInputFieldAction(const std::string& title, const std::string& text,
                          const std::function<void(const std::string&)>& onDone);
  void ChangeMainState(Data::MainMenuStates) { Close(); }
  void Done();
  void Cancel();
  bool IsOpen() const;

  // The separators of the stored formats ("|", "#", "/", the double quote, and the keyframe
  // line's "&" and "*") each become one space.
  static std::string Clean(const std::string& text);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Open(const std::string& title, const std::string& text);
  void Close();
  bool Accept(const std::string& typed);
  void Cancelled();
  engine::InputField* Field() const;
  bool editingBalloon_ = false;
  bool subscribed_ = false;
};

// UIConfirmationSignal: the shared yes/no panel; a new question replaces the one still open,
// whose handler is then never called.
// On the UI kit's yes/no panel, which shows the question and remembers the handler.
class UIConfirmationSignal : public engine::Component {
 public:
  ui::YesNoPanel* panel = nullptr;  // configured

  void OnConfirmationSignal(const std::string& text, const std::function<void(bool)>& onDone);
  void Clicked_OK();
  void Clicked_Cancel();
  // The question shown, empty when closed.
  std::string Question() const;
  void SetOff();
  bool IsOpen() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};
