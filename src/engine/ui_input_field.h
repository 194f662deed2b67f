// InputField: a one-line text box taking SDL text input while it has the focus.
#pragma once

#include <string>

#include "engine/handle.h"
#include "engine/ui_canvas.h"
#include "engine/ui_event.h"
#include "engine/ui_event_system.h"

namespace engine {

class Text;

// Built like the other controls: a background graphic on the node (the tap target), a child
// Text for the value (textComponent) and another for the hint (placeholder, shown while the
// value is empty). The field itself draws only the caret, after the last character.
// characterLimit counts characters (code points), not bytes; Backspace removes one whole
// character; Return ends the edit; tapping elsewhere ends it too; Ctrl+V pastes (in a window).
// Password mode shows '*'.
class InputField : public Graphic, public PointerHandler, public FocusHandler {
 public:
  enum class ContentType { Standard, Password };

  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  int characterLimit = 0;  // 0: no limit
  ContentType contentType = ContentType::Standard;
  bool interactable = true;
  Color caretColor{0.1f, 0.1f, 0.1f, 1.0f};
  float caretBlinkRate = 1.0f;  // blinks per second
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  InputField() { raycastTarget = false; }

  const std::string& GetText() const { return text_; }
  // Sets the value (cut to the limit); onValueChanged only when it changed and notify is set.
  void SetText(const std::string& value, bool notify = true);
  bool IsFocused() const { return focused_; }
  void Focus();
  void Blur();

  bool HandlesPress() const override { return true; }
  void OnFocus() override;
  void OnBlur() override;
  void Draw(RenderDevice& device, float alpha) override;

  // UTF-8 helpers, shared with tests: count of code points, and the text without its last one.
  static size_t CountCharacters(const std::string& utf8);
  static std::string RemoveLastCharacter(const std::string& utf8);

 protected:
  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Refresh();
  void Insert(const std::string& typed);

  std::string text_;
  bool focused_ = false;
  double focusTime_ = 0.0;
};

}  // namespace engine
