/*
 * Builds a hidden modal sheet and runs it. A request enters through ShowBehindGate, waits for the
 * parental gate's answer, and only then reaches Show, which stores it and fills the labels. The
 * copy and open buttons both work on the last file of that stored request and write their outcome
 * to the status label. The button and gate callbacks hold an engine::Ref instead of a raw pointer
 * and test it before use, because they may run after the component is gone.
 */
#include "playback/share_panel.h"

#include <SDL.h>

#include "app/events.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/ui_text.h"
#include "platform/log.h"
#include "ui/kit.h"

SharePanel* SharePanel::Build(engine::Node* overlays) {
  engine::Node* root = ui::Box(overlays, "SharePanel");
  ui::Backdrop(root, "Backdrop");
  engine::Node* face = ui::Panel(root, "Panel", {0.5f, 0.5f}, {760, 440});
  auto* sheet = root->AddComponent<SharePanel>();
  sheet->panel = root;
  sheet->title = ui::Label(ui::Pinned(face, "Title", {0.5f, 1.0f}, {700, 60}, {0, -44}), "", ui::TextRole::Heading);
  sheet->text = ui::Label(ui::Pinned(face, "Text", {0.5f, 1.0f}, {700, 50}, {0, -104}), "");
  // The backend's text may take two lines; the path (often two as well) and the status go below.
  sheet->path = ui::Label(ui::Pinned(face, "Path", {0.5f, 0.5f}, {700, 40}, {0, -10}), "", ui::TextRole::Caption);
  sheet->status = ui::Label(ui::Pinned(face, "Status", {0.5f, 0.5f}, {700, 40}, {0, -62}), "", ui::TextRole::Caption);
  engine::Ref<SharePanel> self(sheet);
  ui::MakeButton(face, "CopyPath", ui::ButtonSpec().Text("Copiar ruta").Toned(ui::Tone::Primary)
                                       .At({0.5f, 0.0f}, {-236, 60}).Sized({220, 72}).Sounds(ui::Sound::Click))
      ->onClick.AddListener([self] { if (self) self->CopyPath(); });
  ui::MakeButton(face, "OpenFolder", ui::ButtonSpec().Text("Abrir carpeta").Toned(ui::Tone::Secondary)
                                         .At({0.5f, 0.0f}, {0, 60}).Sized({220, 72}).Sounds(ui::Sound::Open))
      ->onClick.AddListener([self] { if (self) self->OpenFolder(); });
  ui::MakeButton(face, "Close", ui::ButtonSpec().Text("Cerrar").Toned(ui::Tone::Neutral)
                                    .At({0.5f, 0.0f}, {236, 60}).Sized({220, 72}).Sounds(ui::Sound::Close))
      ->onClick.AddListener([self] { if (self) self->Close(); });
  // SDL_SetClipboardText returns 0 on success, so the comparison turns its result into the
  // true-on-success answer.
  sheet->actions.clipboard = [](const std::string& value) { return SDL_SetClipboardText(value.c_str()) == 0; };
  // The sheet stays hidden until Show activates it.
  root->SetActive(false);
  return sheet;
}

// The request is copied because the gate may answer after the caller's object has gone out of
// scope.
void SharePanel::ShowBehindGate(const platform::ShareRequest& request) {
  engine::Ref<SharePanel> self(this);
  platform::ShareRequest copy = request;
  // The first callback receives the gate's verdict and runs the second only on a right answer.
  // After a wrong one nothing is stored or shown, so the previous request stays as it was.
  Events::OnParentalGate.Invoke(
      [](bool correct, const Events::Action& next) {
        if (correct && next) next();
      },
      [self, copy] {
        if (SharePanel* sheet = self.Get()) sheet->Show(copy);
      });
}

void SharePanel::Show(const platform::ShareRequest& request) {
  // Stored before File() is called, since that reads request_ and not the argument.
  request_ = request;
  if (title) title->text = request.title;
  if (text) text->text = request.text;
  const auto* file = File();
  if (path) path->text = file ? file->string() : "";
  // Clears the outcome of an earlier copy or open, which would otherwise appear to belong to the
  // new request.
  Say("");
  if (panel) panel->SetActive(true);
}

// Returns a pointer into request_, so it must not be kept across another Show. With files {a, b}
// it gives b; with no files it gives null.
const std::filesystem::path* SharePanel::File() const {
  return request_.files.empty() ? nullptr : &request_.files.back();
}

void SharePanel::Say(const char* message) {
  if (status) status->text = message;
}

void SharePanel::CopyPath() {
  const auto* file = File();
  std::string error;
  // With no file the action is not called and error stays empty, which is why the log line below
  // picks its own text for that case.
  bool ok = file && actions.CopyPath(*file, &error);
  if (!ok) platform::Log::Warning("SharePanel: " + (file ? error : std::string("nothing to share")));
  Say(ok ? kCopied : kNotCopied);
}

void SharePanel::OpenFolder() {
  const auto* file = File();
  std::string error;
  bool ok = file && actions.OpenFolder(*file, &error);
  if (!ok) platform::Log::Warning("SharePanel: " + (file ? error : std::string("nothing to share")));
  Say(ok ? kOpened : kNotOpened);
}

// Only hides the sheet; request_ keeps its value until the next Show.
void SharePanel::Close() {
  if (panel) panel->SetActive(false);
}

bool SharePanel::IsOpen() const { return panel && panel->ActiveSelf(); }
