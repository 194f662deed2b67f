// ObjectSignal: a speech balloon on the stage, showing the text its record carries.
#pragma once

#include <string>

#include "editor/objeto.h"

namespace engine {
class SpriteRenderer;
}

class ObjectSignal : public Objeto {
 public:
  // Configured: the renderer inside the balloon that shows the text, and how it is drawn.
  engine::SpriteRenderer* field = nullptr;
  int fontSize = 64;
  int wrapWidth = 360;  // pixels of the rendered text

  // Shows the text and stores it in the record.
  void SetField(const std::string& text);
  // The text as the keyframe line can carry it: its separators ("|", "#", "&", "*") become
  // spaces, since the line format has no escaping.
  static std::string Clean(const std::string& text);

 protected:
  void OnInit() override;
};
