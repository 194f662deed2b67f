// Film export: a story played headless through the same stage, film panel and timeline as the
// player, at a fixed frame rate, with the music and sounds it plays mixed in, written as a video
// file (H.264/MP4 or VP9/WebM).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/video_export.h"

struct FilmExportOptions {
  std::vector<std::string> keyframes;  // keyframe texts, first keyframe first
  int speed = 0;                       // the film's speed
  std::filesystem::path out;
  platform::VideoExporter::Format format = platform::VideoExporter::Format::MP4_H264;
  int width = 1280;
  int height = 720;
  int fps = 30;
  std::filesystem::path assets;
  // Called after every frame; `cancelled` is asked before each one.
  std::function<void(int frame, int total)> progress;
  std::function<bool()> cancelled;
};

struct FilmExportResult {
  bool ok = false;
  bool cancelled = false;
  std::string error;
  int frames = 0;
  double seconds = 0.0;  // of film written
};

// Runs in an engine of its own: call it where no other engine lives (the export process, a
// test, a benchmark), since the stage registers itself and listens on the app's event bus.
FilmExportResult ExportFilm(const FilmExportOptions& options);

// The film handed from the app to the export process: {"speed": n, "keyframes": [texts]}.
bool WriteFilmForExport(const std::filesystem::path& file, const std::vector<std::string>& keyframes, int speed,
                        std::string* error = nullptr);
bool ReadFilmForExport(const std::filesystem::path& file, FilmExportOptions* options, std::string* error = nullptr);

// The app binary's export mode:
//   app --export-film FILM --out PATH [--format mp4|webm] [--size WxH] [--assets DIR]
// Prints "progress <frame> <total>" lines, then "done <path>"; stops cleanly (no file left)
// on SIGTERM. Returns the process's exit status.
int RunFilmExportCommand(int argc, char** argv);
