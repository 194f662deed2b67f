/*
 * Builds two modal panels and runs their life from opening to answer. Each Make function lays a
 * panel on a dimmed root, puts the controlling component on that root, wires the buttons to it and
 * leaves the root inactive. Ask or Open then stores the handlers, shows the root and moves it last
 * among its siblings. Button clicks, and for the text panel also keys, lead to Answer, Confirm or
 * Cancel, which do nothing unless the root is active. That active flag is the only record of being
 * open, so hiding the root by other means also closes the panel, though the handlers then stay
 * stored.
 */
#include "ui/dialogs.h"

#include <SDL.h>

#include <algorithm>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "ui/button.h"
#include "ui/kit_core.h"

namespace ui {

// ---------------------------------------------------------------- YesNoPanel

void YesNoPanel::Ask(const std::string& text, Handler onAnswer) {
  if (engine::Text* q = question.Get()) q->text = text;
  onAnswer_ = std::move(onAnswer);
  GetNode()->SetActive(true);
  GetNode()->SetAsLastSibling();
}

void YesNoPanel::Answer(bool yes) {
  if (!IsOpen()) return;
  // Close clears onAnswer_, so the handler has to be taken out first.
  Handler handler = std::move(onAnswer_);
  onAnswer_ = nullptr;
  Close();
  // Called last, with no member touched afterwards, so a question asked from inside the handler
  // keeps its own handler and stays on screen.
  if (handler) handler(yes);
}

void YesNoPanel::Close() {
  onAnswer_ = nullptr;
  GetNode()->SetActive(false);
}

bool YesNoPanel::IsOpen() const { return GetNode()->ActiveSelf(); }

// ---------------------------------------------------------------- TextPanel

void TextPanel::Open(const std::string& titleText, const std::string& initial, ConfirmHandler onConfirm,
                     std::function<void()> onCancel) {
  if (engine::Text* t = title.Get()) t->text = titleText;
  onConfirm_ = std::move(onConfirm);
  onCancel_ = std::move(onCancel);
  // Confirm compares this count before and after its handler: if it was 3 and the handler calls
  // Open, it is 4 and the new opening is left alone.
  ++openings_;
  GetNode()->SetActive(true);
  GetNode()->SetAsLastSibling();
  if (engine::InputField* f = field.Get()) {
    f->SetText(initial, false);
    f->Focus();
  }
}

// A field that no longer exists reads as empty text, so callers cannot tell the two cases apart.
std::string TextPanel::GetText() const {
  engine::InputField* f = field.Get();
  return f ? f->GetText() : std::string();
}

void TextPanel::Confirm() {
  if (!IsOpen()) return;
  // A copy, because a handler that opens the panel again replaces the field's text while it still
  // holds this reference.
  const std::string text = GetText();
  // The handler may close the panel, open it again for something else, or refuse the text.
  ConfirmHandler handler = onConfirm_;
  // The handler above is copied, not moved, since after a refusal the next Confirm needs it again.
  const unsigned opening = openings_;
  // With no handler every text is accepted and the panel simply closes.
  if (!handler || handler(text)) {
    if (openings_ == opening) Close();
  } else if (engine::InputField* f = field.Get()) {
    // A refused text stays in the field, and focus returns there because a click on the button may
    // have taken it.
    f->Focus();
  }
}

void TextPanel::Cancel() {
  if (!IsOpen()) return;
  // Moved out before Close clears it, and called after closing, so the handler may open the panel
  // again.
  std::function<void()> handler = std::move(onCancel_);
  Close();
  if (handler) handler();
}

void TextPanel::Close() {
  onConfirm_ = nullptr;
  onCancel_ = nullptr;
  if (engine::InputField* f = field.Get()) f->Blur();
  GetNode()->SetActive(false);
}

bool TextPanel::IsOpen() const { return GetNode()->ActiveSelf(); }

// ---------------------------------------------------------------- builders

engine::InputField* MakeTextField(engine::Node* parent, const std::string& name, engine::Vec2 anchor,
                                  engine::Vec2 size, const std::string& placeholder, bool password) {
  const Theme& theme = Kit::For(parent->GetEngine()).GetTheme();
  engine::Node* fieldNode = Pinned(parent, name, anchor, size);
  // The radius is capped at half the height: a field 96 high gets at most 48, which makes its ends
  // half circles.
  Flat(fieldNode, {theme.field, std::min(theme.cornerRadius, size.y * 0.5f)});
  auto* field = fieldNode->AddComponent<engine::InputField>();
  field->caretColor = theme.ink;
  if (password) field->contentType = engine::InputField::ContentType::Password;
  engine::Node* valueBox = Box(fieldNode, "Value");
  // The text box starts 4 units above the strip's bottom edge, which puts its middle 2 units above
  // the strip's.
  valueBox->GetComponent<engine::RectTransform>()->SetOffsets({theme.padding, 4}, {-theme.padding, 0});
  engine::Text* value = Label(valueBox, "", TextRole::Body, engine::TextAnchor::MiddleLeft);
  value->wrap = false;
  field->textComponent = value;
  engine::Node* hintBox = Box(fieldNode, "Placeholder");
  // Same offsets as the value, so typed text appears exactly where the hint stood.
  hintBox->GetComponent<engine::RectTransform>()->SetOffsets({theme.padding, 4}, {-theme.padding, 0});
  engine::Text* hint = Label(hintBox, placeholder, TextRole::Body, engine::TextAnchor::MiddleLeft);
  hint->color = theme.inkSoft;
  hint->wrap = false;
  field->placeholder = hint;
  return field;
}

namespace {

// A modal layer: the dimmed screen that swallows taps, and the panel in its middle.
engine::Node* Modal(engine::Node* parent, const std::string& name, engine::Vec2 size, engine::Node** root) {
  *root = Backdrop(parent, name);
  // Two nodes come back: the panel's face, which takes the content, and through `root` the whole
  // layer, which is what gets shown and hidden.
  return Panel(*root, "Panel", {0.5f, 0.5f}, size);
}

// One of the two answer buttons along the panel's bottom edge, `x` from its middle, acting on
// its panel for as long as the panel lives.
template <class Owner, class Act>
Button* AnswerButton(engine::Node* panel, Owner* owner, const std::string& text, Tone tone, float x, Act act) {
  const Theme& theme = Kit::For(panel->GetEngine()).GetTheme();
  // At 260 wide, buttons placed at -150 and 150 cover -280 to -20 and 20 to 280, leaving 40 units
  // between them.
  Button* b = MakeButton(panel, text, ButtonSpec().Text(text).Toned(tone).Sized({260, theme.buttonHeight})
                                          .At({0.5f, 0.0f}, {x, theme.padding}));
  // The listener holds a Ref, not the bare pointer, so a click that comes after the owner is gone
  // does nothing.
  engine::Ref<Owner> ref(owner);
  b->onClick.AddListener([ref, act] {
    if (ref) act(*ref.Get());
  });
  return b;
}

}  // namespace

YesNoPanel* MakeYesNoPanel(engine::Node* parent, const std::string& yesText, const std::string& noText) {
  const Theme& theme = Kit::For(parent->GetEngine()).GetTheme();
  engine::Node* root = nullptr;
  engine::Node* panel = Modal(parent, "YesNoPanel", {680, 360}, &root);
  // On the root and not on the panel, so that Close hides the dimming together with the question.
  auto* yesNo = root->AddComponent<YesNoPanel>();
  engine::Node* q = Box(panel, "Question");
  // The bottom offset leaves room for padding, the button row and padding again: with a padding of
  // 20 and buttons 80 high, the question starts 120 above the edge.
  q->GetComponent<engine::RectTransform>()->SetOffsets({theme.padding, theme.padding * 2 + theme.buttonHeight},
                                                       {-theme.padding, -theme.padding});
  yesNo->question = Label(q, "", TextRole::Heading);
  yesNo->noButton = AnswerButton(panel, yesNo, noText, Tone::Danger, -150, [](YesNoPanel& p) { p.Answer(false); });
  yesNo->yesButton = AnswerButton(panel, yesNo, yesText, Tone::Confirm, 150, [](YesNoPanel& p) { p.Answer(true); });
  root->SetActive(false);
  return yesNo;
}

namespace {

// Return confirms and Escape cancels while the panel is up, wherever the focus is.
class TextPanelKeys : public engine::Component {
 public:
  engine::Ref<TextPanel> panel;

 protected:
  // Acts on the first matching key press of the frame and then stops, so Return and Escape
  // arriving together give one action, and a panel reopened by its handler does not receive the
  // rest.
  void Update() override {
    TextPanel* p = panel.Get();
    if (!p || !p->IsOpen()) return;
    for (const engine::KeyEvent& k : GetEngine().GetInput().KeyEvents()) {
      if (!k.down) continue;
      if (k.key == SDLK_RETURN || k.key == SDLK_KP_ENTER) {
        p->Confirm();
        return;
      }
      if (k.key == SDLK_ESCAPE) {
        p->Cancel();
        return;
      }
    }
  }
};

}  // namespace

TextPanel* MakeTextPanel(engine::Node* parent, const std::string& confirmText, const std::string& cancelText,
                         const std::string& placeholder) {
  const Theme& theme = Kit::For(parent->GetEngine()).GetTheme();
  engine::Node* root = nullptr;
  engine::Node* panel = Modal(parent, "TextPanel", {820, 400}, &root);
  auto* textPanel = root->AddComponent<TextPanel>();
  root->AddComponent<TextPanelKeys>()->panel = textPanel;

  engine::Node* titleBox = Pinned(panel, "Title", {0.5f, 1.0f}, {760, 70}, {0, -theme.padding});
  // With the pivot on the top edge, the title hangs exactly one padding below the panel's top,
  // whatever its height.
  titleBox->GetComponent<engine::RectTransform>()->pivot = {0.5f, 1.0f};
  textPanel->title = Label(titleBox, "", TextRole::Heading);

  engine::InputField* field = MakeTextField(panel, "Field", {0.5f, 0.5f}, {740, 96}, placeholder);
  // MakeTextField takes no position, so the field is raised here, 30 units above the middle, to
  // make room for the buttons.
  field->GetNode()->GetComponent<engine::RectTransform>()->anchoredPosition = {0, 30};
  textPanel->field = field;

  textPanel->cancelButton =
      AnswerButton(panel, textPanel, cancelText, Tone::Neutral, -150, [](TextPanel& p) { p.Cancel(); });
  textPanel->confirmButton =
      AnswerButton(panel, textPanel, confirmText, Tone::Confirm, 150, [](TextPanel& p) { p.Confirm(); });
  root->SetActive(false);
  return textPanel;
}

}  // namespace ui
