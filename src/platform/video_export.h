// Video files from rendered frames and a sound track: H.264 + AAC in MP4, or VP9 + Opus in WebM,
// through libavcodec/libavformat. The file appears under its name only once it is complete.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class VideoExporter {
 public:
  enum class Format { MP4_H264 = 0, WEBM_VP9 = 1 };

  struct Options {
    Format format = Format::MP4_H264;
    int width = 1280;  // even sizes; odd ones are rounded down
    int height = 720;
    int fps = 30;
    bool audio = true;
    int sampleRate = 48000;  // of the stereo float samples given to AddAudio
  };

  static const char* Extension(Format format);
  // Creates the encoders and a working file beside `path`; nullptr (and why) on failure.
  static std::unique_ptr<VideoExporter> Open(const std::filesystem::path& path, Options options,
                                             std::string* error = nullptr);
  ~VideoExporter();  // an export neither finished nor cancelled is cancelled
  VideoExporter(const VideoExporter&) = delete;
  VideoExporter& operator=(const VideoExporter&) = delete;

  const Options& GetOptions() const { return options_; }
  int Width() const { return options_.width; }
  int Height() const { return options_.height; }
  int64_t FramesWritten() const { return frames_; }

  // The next frame: tightly packed RGBA rows of Width() x Height(), top first.
  bool AddFrame(const uint8_t* rgba, std::string* error = nullptr);
  // The next frame shows the same picture as the last one (no colour conversion again).
  bool AddSameFrame(std::string* error = nullptr);
  // Interleaved stereo floats at the sample rate of the options.
  bool AddAudio(const float* samples, int frames, std::string* error = nullptr);
  // Flushes the encoders and moves the working file to its name.
  bool Finish(std::string* error = nullptr);
  // Stops and removes the working file.
  void Cancel();

 private:
  struct State;
  VideoExporter();
  bool Fail(std::string* error, const std::string& why);

  Options options_;
  std::filesystem::path path_;
  std::filesystem::path partPath_;
  std::unique_ptr<State> s_;
  int64_t frames_ = 0;
  bool open_ = false;
};

}  // namespace platform
