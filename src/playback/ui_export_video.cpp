/*
 * Exports the current film to a video by starting this same program as a child process, and shows
 * its progress. Export writes the keyframes to a temporary file, starts the child and returns at
 * once. Update then reads the child's output, moves the bar and hands over to Finished when the
 * process ends. child_ exists while an export is under way, and Finished or OnDestroy releases it
 * and clears the temporary files.
 */
#include "playback/ui_export_video.h"

#include <unistd.h>

#include <cstdio>

#include "app/data.h"
#include "app/events.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/ui_canvas.h"
#include "engine/ui_text.h"
#include "film/scene_data.h"
#include "film/scenes_data.h"
#include "platform/log.h"
#include "playback/film_export.h"
#include "playback/ui_photo.h"
#include "ui/kit.h"

// tm_mon counts from 0 and tm_year from 1900, so both are shifted. With tm_mday 5, tm_mon 2,
// tm_year 124 and time 14:07:09 the name is Historia05-03-2024-14-07-09 plus the format's
// extension.
std::string UIExportVideo::VideoName(const std::tm& t, platform::VideoExporter::Format format) {
  char name[64];
  std::snprintf(name, sizeof name, "Historia%02d-%02d-%04d-%02d-%02d-%02d", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return std::string(name) + platform::VideoExporter::Extension(format);
}

UIExportVideo* UIExportVideo::Build(engine::Node* overlays) {
  engine::Node* root = ui::Box(overlays, "ExportVideo");
  ui::Backdrop(root, "Backdrop");
  engine::Node* face = ui::Panel(root, "Panel", {0.5f, 0.5f}, {760, 420});
  auto* e = root->AddComponent<UIExportVideo>();
  e->panel = root;
  ui::Label(ui::Pinned(face, "Title", {0.5f, 1.0f}, {700, 60}, {0, -44}), kTitle, ui::TextRole::Heading);
  e->status = ui::Label(ui::Pinned(face, "Status", {0.5f, 0.5f}, {700, 80}, {0, 50}), "");
  engine::Node* track = ui::Pinned(face, "Track", {0.5f, 0.5f}, {e->fillWidth, 28}, {0, -20});
  const ui::Theme& theme = ui::Kit::For(overlays->GetEngine()).GetTheme();
  ui::Flat(track, ui::Shape{theme.field, 14.0f});
  engine::Node* bar = ui::Pinned(track, "Fill", {0.0f, 0.5f}, {0, 28});
  ui::Flat(bar, ui::Shape{theme.confirm, 14.0f});
  e->fill = bar->GetComponent<engine::RectTransform>();
  // With the pivot on the left edge, a wider bar grows to the right from the start of the track
  // instead of from its middle.
  if (e->fill) e->fill->pivot = {0.0f, 0.5f};
  engine::Ref<UIExportVideo> self(e);
  // The three start buttons share one parent so ShowButtons can switch them together. Cancel lies
  // outside it and takes the same place as the middle button, so the two sets must not be visible
  // at once.
  e->startButtons = ui::Box(face, "Start");
  ui::MakeButton(e->startButtons, "Mp4", ui::ButtonSpec().Text("MP4").Toned(ui::Tone::Primary)
                                             .At({0.5f, 0.0f}, {-226, 60}).Sized({210, 72}).Sounds(ui::Sound::Ok))
      ->onClick.AddListener([self] { if (self) self->Export(platform::VideoExporter::Format::MP4_H264); });
  ui::MakeButton(e->startButtons, "Webm", ui::ButtonSpec().Text("WebM").Toned(ui::Tone::Secondary)
                                              .At({0.5f, 0.0f}, {0, 60}).Sized({210, 72}).Sounds(ui::Sound::Ok))
      ->onClick.AddListener([self] { if (self) self->Export(platform::VideoExporter::Format::WEBM_VP9); });
  ui::MakeButton(e->startButtons, "Close", ui::ButtonSpec().Text("Cerrar").Toned(ui::Tone::Neutral)
                                               .At({0.5f, 0.0f}, {226, 60}).Sized({210, 72}).Sounds(ui::Sound::Close))
      ->onClick.AddListener([self] { if (self) self->Close(); });
  e->cancelButton = ui::MakeButton(face, "Cancel", ui::ButtonSpec().Text("Cancelar").Toned(ui::Tone::Danger)
                                                       .At({0.5f, 0.0f}, {0, 60}).Sized({240, 72})
                                                       .Sounds(ui::Sound::Cancel))
                        ->GetNode();
  e->cancelButton->GetComponent<ui::Button>()->onClick.AddListener([self] { if (self) self->Cancel(); });
  char self_exe[4096];
  ssize_t n = ::readlink("/proc/self/exe", self_exe, sizeof self_exe - 1);
  // readlink does not terminate the string, so its returned length is used. On failure program
  // keeps its value, and Export refuses to start with an empty one.
  if (n > 0) e->program.assign(self_exe, size_t(n));
  root->SetActive(false);
  return e;
}

// Reopening during an export keeps the current progress and message; otherwise both start afresh.
void UIExportVideo::Open() {
  if (panel) panel->SetActive(true);
  if (!Exporting()) {
    SetProgress(0.0f);
    Say("");
  }
  ShowButtons();
}

void UIExportVideo::Close() {
  if (Exporting()) return;  // cancel first
  if (panel) panel->SetActive(false);
}

void UIExportVideo::ShowButtons() {
  if (cancelButton) cancelButton->SetActive(Exporting());
  if (startButtons) startButtons->SetActive(!Exporting());
}

void UIExportVideo::Say(const std::string& text) {
  if (status) status->text = text;
}

// Values outside 0 to 1 are clamped so the bar cannot leave its track. With a fillWidth of 600,
// 0.25 gives a width of 150.
void UIExportVideo::SetProgress(float p) {
  progress_ = std::clamp(p, 0.0f, 1.0f);
  if (fill) fill->sizeDelta.x = fillWidth * progress_;
}

void UIExportVideo::Export(platform::VideoExporter::Format format) {
  if (Exporting()) return;
  std::vector<std::string> texts;
  int filmSpeed = 0;
  // An injected keyframes function replaces the app's film entirely. The speed function is
  // consulted only together with it, and the speed stays 0 when neither source gives one.
  if (keyframes) {
    texts = keyframes();
    if (speed) filmSpeed = speed();
  } else if (Data* data = Data::Instance(); data && data->scenesData) {
    for (const SceneData& keyframe : data->scenesData->scenes) texts.push_back(keyframe.Serialize());
    if (data->scenesData->currentFilmData) filmSpeed = data->scenesData->currentFilmData->speed;
  }
  // An empty film stops here, before any folder or file is created.
  if (texts.empty()) {
    Say(kNothing);
    return;
  }
  const std::tm when = LocalTime(now);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  out_ = folder / VideoName(when, format);
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "historias-export-XXXXXX").string();
  // mkstemp creates the file and replaces the six X characters in pattern itself, so pattern holds
  // the real path afterwards. The descriptor is closed because the film is written by path.
  int fd = ::mkstemp(pattern.data());
  if (fd >= 0) ::close(fd);
  filmFile_ = fd >= 0 ? std::filesystem::path(pattern) : std::filesystem::path();
  std::string error;
  if (filmFile_.empty() || !WriteFilmForExport(filmFile_, texts, filmSpeed, &error)) {
    platform::Log::Error("UIExportVideo: cannot hand the film over: " + error);
    Say(kFailed);
    return;
  }
  child_ = std::make_unique<platform::ChildProcess>();
  // The child gets everything through its arguments: the film file, the output path, the assets,
  // the format and a size such as 1280x720.
  std::vector<std::string> argv = {program, "--export-film", filmFile_.string(), "--out", out_.string(),
                                   "--assets", assets.string(), "--format",
                                   format == platform::VideoExporter::Format::WEBM_VP9 ? "webm" : "mp4",
                                   "--size", std::to_string(width) + "x" + std::to_string(height)};
  if (program.empty() || !child_->Start(argv, &error)) {
    platform::Log::Error("UIExportVideo: the export could not start: " + error);
    // Dropping child_ lets a later Export try again, and the film file has no reader left, so it
    // goes too.
    child_.reset();
    std::filesystem::remove(filmFile_, ec);
    Say(kFailed);
    return;
  }
  cancelled_ = false;
  // Text left over from an earlier child must not be joined to the first line of this one.
  pending_.clear();
  SetProgress(0.0f);
  Say(kWorking);
  ShowButtons();
}

// Only asks the child to stop. child_ stays until Update sees the exit, and cancelled_ then makes
// Finished report a cancellation instead of a failure.
void UIExportVideo::Cancel() {
  if (!child_) return;
  cancelled_ = true;
  child_->Terminate();
}

void UIExportVideo::Update() {
  if (!child_) return;
  // A read may end in the middle of a line, so the remainder waits in pending_. After "progress 30
  // 120\npro" the bar goes to 0.25 and "pro" is kept for the next read.
  pending_ += child_->ReadAvailable();
  size_t line;
  while ((line = pending_.find('\n')) != std::string::npos) {
    int frame = 0, total = 0;
    // Lines of another form are dropped, and a total of 0 is ignored to avoid dividing by it.
    if (std::sscanf(pending_.substr(0, line).c_str(), "progress %d %d", &frame, &total) == 2 && total > 0)
      SetProgress(float(frame) / float(total));
    pending_.erase(0, line + 1);
  }
  if (!child_->Running()) Finished(child_->ExitCode());
}

void UIExportVideo::RemoveLeftovers() {
  std::error_code ec;
  std::filesystem::remove(filmFile_, ec);
  // The export process removes its unfinished file itself; one it could not remove (it was
  // killed) must not look like a video.
  std::filesystem::path part = out_;
  // Appends to the file name instead of adding a path component: video.mp4 becomes video.mp4.part.
  part += ".part";
  std::filesystem::remove(part, ec);
}

// The exit code arrives by value, so child_ can be released first.
void UIExportVideo::Finished(int exitCode) {
  child_.reset();
  RemoveLeftovers();
  std::error_code ec;
  // Success needs both a zero exit code and the finished file on disk. A cancel that comes too
  // late to stop the child therefore still ends as a completed export.
  if (exitCode == 0 && std::filesystem::exists(out_, ec)) {
    SetProgress(1.0f);
    Say(kDone + out_.string());
    platform::Log::Info("UIExportVideo: " + out_.string());
  } else {
    SetProgress(0.0f);
    Say(cancelled_ ? kCancelled : kFailed);
    if (!cancelled_) platform::Log::Error("UIExportVideo: the export failed (" + std::to_string(exitCode) + ")");
  }
  ShowButtons();
}

void UIExportVideo::OnDestroy() {
  if (!child_) return;
  // The screen goes away mid-export: the export stops and leaves nothing behind.
  child_->Terminate();
  // Waits for the process to end before deleting, so it cannot still be writing the files being
  // removed.
  child_->Wait();
  child_.reset();
  RemoveLeftovers();
}
