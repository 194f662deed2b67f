// The UI kit: every screen is built from these pieces, all styled by one Theme (ui/theme.cpp).
//
// Usage (inside a scene builder; `canvas` is a node with an engine::Canvas, 1280 x 720 design):
//
//   #include "ui/kit.h"
//
//   engine::Node* panel = ui::Panel(canvas, "Settings", {0.5f, 0.5f}, {700, 480});
//   ui::Label(ui::Pinned(panel, "Title", {0.5f, 1.0f}, {640, 80}, {0, -20}), "Ajustes",
//             ui::TextRole::Heading);
//   ui::Button* ok = ui::MakeButton(panel, "Ok", ui::ButtonSpec().Text("¡Listo!")
//                                       .Toned(ui::Tone::Confirm).At({0.5f, 0.0f}, {0, 28}));
//   ok->onClick.AddListener([] { ... });
//   ui::MakeButton(canvas, "Home", ui::ButtonSpec().Icon("icons/home").Round()
//                                      .At({0, 1}, {24, -24}).Sounds(ui::Sound::Click));
//
//   ui::YesNoPanel* ask = ui::MakeYesNoPanel(overlayCanvas);     // both start closed
//   ask->Ask("¿Borrar la historia?", [](bool yes) { ... });       // answered at most once
//   ui::TextPanel* name = ui::MakeTextPanel(overlayCanvas);
//   name->Open("Nombre de la historia", "Mi historia",
//              [](const std::string& text) { return !text.empty(); });  // false: stays open
//
//   ui::ScrollList* list = ui::MakeScrollList(box, "Stories", {},
//       [](engine::Node* content) { return ui::MakeRow(content, 96); });
//   list->Fill(names, [](engine::Node* row, const std::string& n, size_t) { ui::Label(row, n); });
//
//   ui::Tabs* tabs = ui::MakeTabs(ui::Pinned(canvas, "Tabs", {0.5f, 1}, {600, 72}), "Tabs");
//   tabs->Add("Últimas"); tabs->Add("Destacadas"); tabs->onChanged.AddListener([](int i) { ... });
//   ui::MakeBadge(ok->GetNode())->SetCount(3);
//   engine::Node* loading = ui::MakeLoadingOverlay(overlayCanvas);  // SetActive(true) to show
//
// Sizes are canvas units; colours come from a Tone, text sizes from a TextRole, never literals,
// so a change of style is an edit of Theme::Default(). Buttons answer over at least the
// theme's minimum touch target (48 px) on screen, however small they are drawn or the window.
// Interface sounds: ui::Kit::For(engine).onSound carries a button's or tab's ui::Sound to
// whoever listens (the app's sound manager); the kit itself plays nothing.
#pragma once

#include "ui/button.h"
#include "ui/dialogs.h"
#include "ui/kit_core.h"
#include "ui/loading_overlay.h"
#include "ui/scroll_list.h"
#include "ui/tabs.h"
#include "ui/theme.h"
