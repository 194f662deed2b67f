/*
 * Holds the default look and maps a colour or text role to its value. MakeDefault adds fonts and
 * colours to the sizes the struct already carries, and Default shares that single result with
 * every caller.
 */
#include "ui/theme.h"

namespace ui {

// The reference points into this theme, so it is valid only as long as the theme is.
const Swatch& Theme::SwatchFor(Tone tone) const {
  switch (tone) {
    case Tone::Primary: return primary;
    case Tone::Secondary: return secondary;
    case Tone::Confirm: return confirm;
    case Tone::Danger: return danger;
    case Tone::Neutral: return neutral;
    case Tone::Accent: return accent;
    case Tone::Disabled: return disabled;
  }
  // Reached only by a value outside the enumerators, such as a cast integer. Without a default
  // case, compilers can warn when a new tone is left out.
  return neutral;
}

int Theme::SizeFor(TextRole role) const {
  switch (role) {
    case TextRole::Title: return titleSize;
    case TextRole::Heading: return headingSize;
    case TextRole::Body: return bodySize;
    case TextRole::Caption: return captionSize;
    case TextRole::Button: return buttonSize;
  }
  return bodySize;
}

namespace {

// Colours taken from the interface art (assets/ui): each button base's face and rim.
Theme MakeDefault() {
  Theme t;
  t.fontRegular = "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf";
  t.fontBold = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
  const engine::Color white = Hex(0xffffff);
  t.ink = Hex(0x3d2b3f);
  t.inkSoft = Hex(0x8a7a8c);
  t.shadow = Hex(0x3d2b3f, 0.25f);
  t.backdrop = Hex(0x2a1d33, 0.55f);
  t.sky = Hex(0x8fcdf2);
  // Each swatch lists face, rim, text. The ink is copied, so it must be set above, and changing it
  // later leaves these texts as they are.
  t.paper = {Hex(0xfff8ec), Hex(0xf1e2c8), t.ink};
  t.field = {Hex(0xffffff), Hex(0xececf4), t.ink};
  t.primary = {Hex(0xffc93f), Hex(0xf59610), t.ink};
  t.secondary = {Hex(0x4f9cf0), Hex(0x2273e3), white};
  t.confirm = {Hex(0x5cc86a), Hex(0x41ae5f), white};
  t.danger = {Hex(0xf0605a), Hex(0xe32c35), white};
  t.neutral = {Hex(0xffffff), Hex(0xd9d9e2), t.ink};
  t.accent = {Hex(0xa27be8), Hex(0x7f4bd8), white};
  t.disabled = {Hex(0xb9b6c8), Hex(0x9590a9), white};
  return t;
}

}  // namespace

const Theme& Theme::Default() {
  // Built on the first call and kept for the rest of the run.
  static const Theme theme = MakeDefault();
  return theme;
}

}  // namespace ui
