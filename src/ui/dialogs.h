// YesNoPanel and TextPanel: the kit's modal question and text-entry panels.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "engine/math.h"

namespace engine {
class InputField;
class Node;
class Text;
}  // namespace engine

namespace ui {

class Button;

// A question with two answers over a dimmed screen. Each question is answered at most once:
// the answer closes the panel and forgets the handler before calling it, so a second tap, a
// second Answer or a handler that asks again cannot answer twice. Asking while a question is
// open replaces it; the replaced question's handler is never called.
class YesNoPanel : public engine::Component {
 public:
  using Handler = std::function<void(bool yes)>;

  engine::Ref<engine::Text> question;
  engine::Ref<Button> yesButton;
  engine::Ref<Button> noButton;

  void Ask(const std::string& text, Handler onAnswer);
  void Answer(bool yes);
  // Closes without answering (the handler is dropped).
  void Close();
  bool IsOpen() const;

 private:
  Handler onAnswer_;
};

// A title, a one-line text field and confirm/cancel buttons over a dimmed screen. Confirming
// (the button or Return in the field) hands the text to onConfirm, which returns whether the
// panel may close (false keeps it open: a refused text). Cancelling closes and calls onCancel.
class TextPanel : public engine::Component {
 public:
  using ConfirmHandler = std::function<bool(const std::string& text)>;

  engine::Ref<engine::Text> title;
  engine::Ref<engine::InputField> field;
  engine::Ref<Button> confirmButton;
  engine::Ref<Button> cancelButton;

  // Shows the panel with `initial` in the field and the keyboard focus in it.
  void Open(const std::string& titleText, const std::string& initial, ConfirmHandler onConfirm,
            std::function<void()> onCancel = {});
  void Confirm();
  void Cancel();
  // Closes without calling anything.
  void Close();
  bool IsOpen() const;
  std::string GetText() const;

 private:
  ConfirmHandler onConfirm_;
  std::function<void()> onCancel_;
  unsigned openings_ = 0;  // a handler that opens the panel again keeps it open
};

// A one-line text field on a white rounded strip: the value, and the placeholder (in the soft
// ink) while it is empty. Password fields show '*' for each character.
engine::InputField* MakeTextField(engine::Node* parent, const std::string& name, engine::Vec2 anchor,
                                  engine::Vec2 size, const std::string& placeholder = "", bool password = false);

// Both start closed. Build them on an overlay canvas above the screens.
YesNoPanel* MakeYesNoPanel(engine::Node* parent, const std::string& yesText = "Sí",
                           const std::string& noText = "No");
TextPanel* MakeTextPanel(engine::Node* parent, const std::string& confirmText = "Listo",
                         const std::string& cancelText = "Cancelar", const std::string& placeholder = "");

}  // namespace ui
