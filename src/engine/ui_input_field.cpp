/*
 * Keeps the text of a one-line field as UTF-8 and edits it at its end from SDL key and text
 * events. Focus and Blur only ask UIEventSystem, which calls back OnFocus and OnBlur; those set
 * focused_ and switch SDL text input. While focused_ is true, Update sends typed and pasted text
 * through Insert to SetText, the one place that changes text_. Refresh then copies the value to
 * the label, and Draw adds the caret.
 */
#include "engine/ui_input_field.h"

#include <SDL.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/ui_text.h"

namespace engine {
namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a valid one.
size_t SequenceLength(const std::string& s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return n;
}

}  // namespace

size_t InputField::CountCharacters(const std::string& utf8) {
  size_t count = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

std::string InputField::RemoveLastCharacter(const std::string& utf8) {
  if (utf8.empty()) return utf8;
  // For "aé", bytes 61 C3 A9, the walk starts at A9, stops at the lead byte C3 and leaves "a".
  size_t i = utf8.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) --i;
  return utf8.substr(0, i);
}

void InputField::SetText(const std::string& value, bool notify) {
  std::string clean;
  size_t chars = 0;
  for (size_t i = 0; i < value.size();) {
    const size_t n = SequenceLength(value, i);
    if (n == 0) {  // broken byte: skip it rather than store text the font cannot show
      ++i;
      continue;
    }
    if (characterLimit > 0 && chars >= static_cast<size_t>(characterLimit)) break;
    clean.append(value, i, n);
    ++chars;
    i += n;
  }
  // Compared after filtering and cutting, so typing into a full field raises no onValueChanged.
  if (clean == text_) {
    Refresh();
    return;
  }
  text_ = std::move(clean);
  Refresh();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::Insert(const std::string& typed) {
  std::string add;
  for (size_t i = 0; i < typed.size();) {
    const size_t n = SequenceLength(typed, i);
    if (n == 0) {
      ++i;
      continue;
    }
    const auto c = static_cast<unsigned char>(typed[i]);
    if (n > 1 || (c >= 0x20 && c != 0x7F)) add.append(typed, i, n);
    i += n;
  }
  if (add.empty()) return;
  SetText(text_ + add);
}

void InputField::Focus() {
  if (!interactable || !GetNode()) return;
  UIEventSystem::For(GetEngine()).SetFocus(this);
}

void InputField::Blur() {
  if (focused_ && GetNode()) UIEventSystem::For(GetEngine()).SetFocus(nullptr);
}

void InputField::OnFocus() {
  if (!interactable) {
    // The event system has already recorded this field as focused, so the focus is handed back;
    // the OnBlur this causes returns at once because focused_ is still false, and no onEndEdit is
    // raised.
    UIEventSystem::For(GetEngine()).SetFocus(nullptr);
    return;
  }
  focused_ = true;
  focusTime_ = GetEngine().Time();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void InputField::OnBlur() {
  if (!focused_) return;
  focused_ = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
  if (focused_) Blur();
}

void InputField::Update() {
  if (!focused_) return;
  Input& in = GetEngine().GetInput();
  for (const KeyEvent& k : in.KeyEvents()) {
    if (!k.down) continue;
    if (k.key == SDLK_BACKSPACE) {
      if (!text_.empty()) SetText(RemoveLastCharacter(text_));
    } else if (k.key == SDLK_RETURN || k.key == SDLK_KP_ENTER) {
      Blur();
      // Keys and typed text left in this frame are dropped, since the edit has ended.
      return;
    } else if (k.key == SDLK_v && (k.mods & kModCtrl) && SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
      // Desktop nicety: paste, through the same filter as typing (line breaks dropped).
      if (char* clip = SDL_GetClipboardText()) {
        Insert(clip);
        SDL_free(clip);
      }
    }
  }
  if (!in.TextInput().empty()) Insert(in.TextInput());
}

void InputField::LateUpdate() { Refresh(); }

void InputField::Refresh() {
  if (Text* t = textComponent.Get())
    t->text = contentType == ContentType::Password ? std::string(CountCharacters(text_), '*') : text_;
  if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::Draw(RenderDevice& device, float alpha) {
  if (!focused_) return;
  Text* t = textComponent.Get();
  RectTransform* rt = t ? t->GetRectTransform() : nullptr;
  if (!rt) return;
  if (caretBlinkRate > 0.0f) {
    // At a rate of 1 the caret shows at 1.3 seconds and is hidden at 1.7; counting from focusTime_
    // makes a new edit start with it visible.
    const double phase = (GetEngine().Time() - focusTime_) * caretBlinkRate;
    if (phase - std::floor(phase) >= 0.5) return;
  }
  // Measures the label's text and not text_, so in password mode the caret stands after the stars.
  const Vec2 end = t->EndOfTextLocal(t->text);
  const float h = static_cast<float>(t->fontSize);
  QuadCorner q[4];
  QuadFor(rt->LocalToScreen(), {end.x + 1.0f, end.y - h * 0.5f, 2.0f, h}, {0, 0, 1, 1}, q);
  device.DrawQuad(nullptr, q, {caretColor.r, caretColor.g, caretColor.b, caretColor.a * alpha});
}

}  // namespace engine
