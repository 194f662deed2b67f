/*
 * Builds the film maker's in-game menu panel and carries out its entries. The round settings
 * button toggles the panel through Switch, and the entries share one kind of listener that calls
 * the member named in the table. Each entry hides the panel before doing its work, so `open` and
 * the panel change together and the next press opens it again.
 */
#include "menus/ui_ingame_main_menu.h"

#include "app/data.h"
#include "app/events.h"
#include "engine/node.h"
#include "engine/ui_image.h"
#include "film/scenes_data.h"
#include "ui/kit.h"

void UIIngameMainMenu::Start() { Hide(); }

void UIIngameMainMenu::Hide() {
  open = false;
  if (panel) panel->SetActive(false);
}

void UIIngameMainMenu::Switch() {
  open = !open;
  if (panel) panel->SetActive(open);
}

void UIIngameMainMenu::Share() { Hide(); }

void UIIngameMainMenu::Save() {
  Hide();
  if (Data* data = Data::Instance(); data && data->scenesData) data->scenesData->SaveFilm();
}

void UIIngameMainMenu::Load() {
  Hide();
  if (openFilmList) openFilmList();
}

void UIIngameMainMenu::Cancel() {
  Hide();
  if (Data* data = Data::Instance()) data->LoadLevel("MainMenu");
  Events::RestartGame.Invoke();
}

UIIngameMainMenu* BuildIngameMainMenu(engine::Node* canvas) {
  auto* menu = canvas->AddComponent<UIIngameMainMenu>();
  // The listeners outlive this call, so they hold a Ref and test it before calling the menu.
  engine::Ref<UIIngameMainMenu> ref(menu);
  ui::MakeButton(canvas, "IngameMenu", ui::ButtonSpec().Icon("icons/settings").Round().Toned(ui::Tone::Secondary)
                                           .At({0.0f, 1.0f}, {24, -124}).Sounds(ui::Sound::Click))
      ->onClick.AddListener([ref] {
        if (ref) ref->Switch();
      });
  engine::Node* holder = ui::Pinned(canvas, "IngamePanel", {0.0f, 1.0f}, {340, 420}, {130, -124});
  engine::Node* face = ui::Raised(holder, {ui::Kit::For(canvas->GetEngine()).GetTheme().paper, 28})->GetNode();
  menu->panel = holder;
  struct Entry {
    const char* name;
    const char* text;
    const char* icon;
    ui::Tone tone;
    void (UIIngameMainMenu::*call)();
  };
  const Entry entries[] = {{"Save", "Guardar", "icons/upload", ui::Tone::Confirm, &UIIngameMainMenu::Save},
                           {"Load", "Abrir", "icons/film", ui::Tone::Secondary, &UIIngameMainMenu::Load},
                           {"Share", "Compartir", "icons/share", ui::Tone::Accent, &UIIngameMainMenu::Share},
                           {"Cancel", "Salir", "icons/logout", ui::Tone::Danger, &UIIngameMainMenu::Cancel}};
  float top = 20;
  for (const Entry& e : entries) {
    // The table is local to this function: the listener keeps a copy of the member pointer, not a
    // reference to the entry.
    auto call = e.call;
    ui::MakeButton(face, e.name, ui::ButtonSpec().Text(e.text).Icon(e.icon).Toned(e.tone).Sized({290, 84})
                                     .At({0.5f, 1.0f}, {0, -top}).Sounds(ui::Sound::Click))
        ->onClick.AddListener([ref, call] {
          if (ref) (ref.Get()->*call)();
        });
    // 84 of height plus a gap of 14: the offsets run 20, 118, 216, 314. A fifth entry, at 412,
    // would not fit the panel's 420.
    top += 98;
  }
  holder->SetActive(false);
  return menu;
}
