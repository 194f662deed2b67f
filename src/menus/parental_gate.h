// ParentalGate: a multiplication an adult answers before a guarded action goes on.
#pragma once

#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class InputField;
class Node;
class Text;
}  // namespace engine

// A sender raises OnParentalGate(onDone, doNext); the gate hands doNext back through
// onDone(correct, doNext) and never runs it itself.
class ParentalGate : public engine::Component {
 public:
  using Action = std::function<void()>;
  using DoneCallback = std::function<void(bool, Action)>;

  engine::Node* panel = nullptr;
  engine::Ref<engine::InputField> inputField;
  engine::Ref<engine::Text> texto;

  void OnParentalGate(const DoneCallback& onDone, const Action& doNext);
  // Judges the typed answer; an answer that is no whole number is not judged at all.
  void OnClick();
  void SetOff();

  int Result() const { return result; }
  bool IsOpen() const;

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  DoneCallback OnDone;
  Action DoNext;
  int result = 0;
  bool subscribed_ = false;
};
