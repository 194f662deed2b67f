#include "menus/parental_gate.h"

#include <cmath>
#include <string_view>

#include "app/events.h"
#include "engine/node.h"
#include "engine/ui_input_field.h"
#include "engine/ui_text.h"
#include "platform/log.h"
#include "platform/random.h"
#include "records/text.h"

void ParentalGate::Start() {
  Events::OnParentalGate.Add(this, &ParentalGate::OnParentalGate);
  subscribed_ = true;
  SetOff();
}

void ParentalGate::OnDestroy() {
  if (subscribed_) Events::OnParentalGate.Remove(this, &ParentalGate::OnParentalGate);
  subscribed_ = false;
}

void ParentalGate::OnParentalGate(const DoneCallback& onDone, const Action& doNext) {
  if (engine::InputField* f = inputField.Get()) f->SetText("", false);
  // Value() is in [0, 1]: a draw of exactly 1 gives 8 or 10, as the formula says.
  const int a = static_cast<int>(std::floor(5.0f * platform::Random::Value())) + 3;
  const int b = static_cast<int>(std::floor(4.0f * platform::Random::Value())) + 6;
  result = a * b;
  // The question is on the screen anyway; in the log it lets a scripted run be checked.
  platform::Log::Debug("ParentalGate: asked " + std::to_string(a) + " x " + std::to_string(b));
  if (engine::Text* t = texto.Get()) t->text = "¿Cuánto es...\n" + std::to_string(a) + " x " + std::to_string(b) + " ?";
  OnDone = onDone;
  DoNext = doNext;
  if (panel) panel->SetActive(true);
  if (engine::InputField* f = inputField.Get()) f->Focus();
}

void ParentalGate::OnClick() {
  std::string_view typed = inputField ? std::string_view(inputField->GetText()) : std::string_view();
  // Spaces around the digits are forgiven; anything else is no whole number.
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  int answer = 0;
  if (!ParseInteger(typed, &answer)) return;
  const bool correct = answer == result;
  // Taken out first, so a raise from inside onDone finds no stale callbacks here.
  DoneCallback done = std::move(OnDone);
  Action next = std::move(DoNext);
  OnDone = nullptr;
  DoNext = nullptr;
  if (done) done(correct, next);
  if (correct)
    Events::OnSimplePopup.Invoke("Muy Bien!", "El cálculo es correcto");
  else
    Events::OnSimplePopup.Invoke("Incorrecto", "Preguntale a tus padres");
  SetOff();
}

void ParentalGate::SetOff() {
  CancelInvoke();
  if (engine::InputField* f = inputField.Get()) f->Blur();
  if (panel) panel->SetActive(false);
}

bool ParentalGate::IsOpen() const { return panel && panel->ActiveSelf(); }
