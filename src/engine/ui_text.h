// Text: a UTF-8 label on a canvas, with size, colour, alignment and word wrap.
#pragma once

#include <string>

#include "engine/text.h"
#include "engine/ui_canvas.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// fontSize is in canvas units; glyphs are rendered at the canvas scale so they stay sharp.
// With wrap, lines break at words to fit the rectangle's width; without it a long line
// overflows. The text is placed inside the rectangle by `alignment`.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 24;
  bool bold = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;

  void Draw(RenderDevice& device, float alpha) override;
  // Size the text takes in canvas units (wrapped to the rectangle when wrap is on).
  Vec2 PreferredSize();
  // Local point just after the last character, at mid-line height (where a caret goes).
  Vec2 EndOfTextLocal(const std::string& shown);

 private:
  TextStyle StyleFor(float scale, float widthUnits) const;
  float CanvasScale() const;
};

}  // namespace engine
