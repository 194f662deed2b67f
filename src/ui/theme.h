// Theme: the one place that says how every screen looks (fonts, colours, corners, sizes).
#pragma once

#include <cstdint>
#include <string>

#include "engine/math.h"

namespace ui {

// 0xRRGGBB as written in the SVG art.
constexpr engine::Color Hex(uint32_t rgb, float alpha = 1.0f) {
  return {static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
          static_cast<float>(rgb & 0xff) / 255.0f, alpha};
}

// A filled shape in the art's manner: a light face over a darker rim along its bottom edge.
struct Swatch {
  engine::Color face;
  engine::Color rim;
  engine::Color text;  // what reads on the face
  constexpr bool operator==(const Swatch&) const = default;
};

// The colour roles a control can take; screens pick a role, never a colour.
enum class Tone { Primary, Secondary, Confirm, Danger, Neutral, Accent, Disabled };

// What a piece of text is for; the theme turns it into a size and a weight.
enum class TextRole { Title, Heading, Body, Caption, Button };

struct Theme {
  // Font files; a file that is missing leaves the engine's default font in place.
  std::string fontRegular;
  std::string fontBold;

  // Text sizes in canvas units (the layout is designed at 1280 x 720).
  int titleSize = 64;
  int headingSize = 42;
  int bodySize = 30;
  int captionSize = 22;
  int buttonSize = 32;

  engine::Color ink;        // text on paper and the outline of every shape
  engine::Color inkSoft;    // hints, captions
  engine::Color shadow;     // the drop under raised shapes
  engine::Color backdrop;   // the dimming behind a modal panel or the loading overlay
  engine::Color sky;        // behind screens without a picture of their own
  Swatch paper;             // panels
  Swatch field;             // text fields and list rows
  Swatch primary, secondary, confirm, danger, neutral, accent, disabled;

  float cornerRadius = 28.0f;  // panels and rows; buttons are pills (half their height)
  float outlineWidth = 4.0f;   // the art's even dark outline
  float dropDepth = 6.0f;      // how far a raised shape stands off its shadow
  float minTouchTarget = 48.0f;  // screen pixels every tappable control answers to, at least
  float buttonHeight = 88.0f;
  float smallButtonHeight = 64.0f;
  float spacing = 16.0f;
  float padding = 28.0f;
  engine::Color pressedTint{0.86f, 0.86f, 0.90f, 1.0f};
  engine::Color disabledTint{1.0f, 1.0f, 1.0f, 1.0f};  // on top of the disabled swatch

  const Swatch& SwatchFor(Tone tone) const;
  int SizeFor(TextRole role) const;
  bool BoldFor(TextRole role) const { return role != TextRole::Body && role != TextRole::Caption; }

  // The app's look. Changing the style of every screen is an edit of this one definition.
  static const Theme& Default();
};

}  // namespace ui
