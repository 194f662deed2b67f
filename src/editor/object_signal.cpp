/*
 * Cleans a balloon's text, stores the cleaned form in its record and draws it.
 */
#include "editor/object_signal.h"

#include "engine/sprite_renderer.h"
#include "engine/text.h"
#include "records/so_data.h"

std::string ObjectSignal::Clean(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c == '|' || c == '#' || c == '&' || c == '*') c = ' ';
  return out;
}

void ObjectSignal::OnInit() {
  if (data && !data->customizationSerialized.empty()) SetField(data->customizationSerialized);
}

void ObjectSignal::SetField(const std::string& text) {
  const std::string shown = Clean(text);
  // The cleaned copy is made first because OnInit passes the record's own string, overwritten
  // here. The record is updated even when no renderer is configured.
  if (data) data->customizationSerialized = shown;
  if (!field) return;
  engine::TextStyle style;
  style.size = fontSize;
  style.wrapWidth = wrapWidth;
  style.align = engine::TextAlign::Center;
  style.bold = true;
  field->SetSprite(shown.empty() ? nullptr : engine::TextCache::Default().Render(shown, style));
}
