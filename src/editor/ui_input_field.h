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

class UIInputField : public engine::Component {
 public:
  // Configured.
  engine::Text* titleField = nullptr;
  engine::Node* panel = nullptr;
  engine::InputField* field = nullptr;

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
  void Open();
  void Close();
  bool editingBalloon_ = false;
  bool subscribed_ = false;
};

// UIConfirmationSignal: the shared yes/no panel; a new question replaces the one still open,
// whose handler is then never called.
class UIConfirmationSignal : public engine::Component {
 public:
  engine::Text* field = nullptr;   // configured: the question
  engine::Node* panel = nullptr;   // configured
  std::function<void(bool)> OnDone;

  void OnConfirmationSignal(const std::string& text, const std::function<void(bool)>& onDone);
  void Clicked_OK() { Answer(true); }
  void Clicked_Cancel() { Answer(false); }
  void SetOff();
  bool IsOpen() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Answer(bool yes);
  bool subscribed_ = false;
};
