// Audio on OpenAL Soft: clips (PCM from WAV files), sources with their own gain and pitch, and
// a loopback device whose mix a caller renders into memory (headless runs and tests).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Interleaved 16-bit PCM, one or two channels.
struct AudioClip {
  std::string name;
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;

  size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  double Duration() const { return sampleRate > 0 ? double(Frames()) / sampleRate : 0.0; }

  // RIFF/WAVE with 8- or 16-bit PCM, mono or stereo; anything else is refused with a reason.
  static std::optional<AudioClip> ParseWav(std::span<const uint8_t> bytes, std::string* error = nullptr);
  static std::optional<AudioClip> LoadWav(const std::filesystem::path& path, std::string* error = nullptr);
  std::vector<uint8_t> EncodeWav() const;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioDevice;

// One voice for its own clip (music, a looping sound) plus any number of one-shots laid over it.
// Gain and pitch apply to the source's own clip and to its one-shots still playing.
class AudioSource {
 public:
  ~AudioSource();
  AudioSource(const AudioSource&) = delete;
  AudioSource& operator=(const AudioSource&) = delete;

  void SetClip(AudioClipPtr clip);
  const AudioClipPtr& Clip() const { return clip_; }
  void SetGain(float gain);
  float Gain() const { return gain_; }
  void SetPitch(float pitch);
  float Pitch() const { return pitch_; }
  void SetLoop(bool loop);
  bool Loop() const { return loop_; }

  // Plays the own clip from its start (nothing without a clip).
  void Play();
  void Stop();
  bool IsPlaying() const;
  // Seconds into the own clip.
  double Position() const;
  // Plays `clip` once on a voice of its own, on top of whatever this source plays.
  void PlayOneShot(const AudioClipPtr& clip);
  // One-shots still sounding.
  int OneShotsPlaying() const;

 private:
  friend class AudioDevice;
  explicit AudioSource(AudioDevice& device);
  void Reap() const;

  AudioDevice& device_;
  std::weak_ptr<void> deviceAlive_;
  unsigned source_ = 0;
  mutable std::vector<unsigned> oneShots_;
  AudioClipPtr clip_;
  float gain_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
};

// An OpenAL device with its context. All calls on the main thread.
class AudioDevice {
 public:
  // Voices one source may have sounding at once; the oldest one-shot gives way beyond it.
  static constexpr int kMaxOneShots = 16;

  // The system's default output; nullptr (and why) when there is none.
  static std::unique_ptr<AudioDevice> OpenOutput(std::string* error = nullptr);
  // A loopback device mixing stereo float at `sampleRate`; nothing reaches a speaker, the mix is
  // read with Render.
  static std::unique_ptr<AudioDevice> OpenLoopback(int sampleRate = 48000, std::string* error = nullptr);
  // The output when there is one, else a loopback device that Pump drains in step with time, so
  // sounds still start and finish as they would.
  static std::unique_ptr<AudioDevice> OpenOutputOrSilent(std::string* error = nullptr);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool IsLoopback() const { return loopback_; }
  int SampleRate() const { return sampleRate_; }
  std::unique_ptr<AudioSource> CreateSource();

  // Loopback only: mixes the next `frames` frames, interleaved stereo floats.
  std::vector<float> Render(int frames);
  // Called once per app frame with the seconds that passed: a loopback device that nobody
  // listens to is drained by that much.
  void Pump(double seconds);
  void SetDrainOnPump(bool drain) { drainOnPump_ = drain; }

 private:
  friend class AudioSource;
  AudioDevice() = default;
  bool MakeCurrent() const;
  unsigned BufferFor(const AudioClipPtr& clip);

  void* device_ = nullptr;   // ALCdevice*
  void* context_ = nullptr;  // ALCcontext*
  bool loopback_ = false;
  bool drainOnPump_ = false;
  int sampleRate_ = 0;
  double drainDebt_ = 0.0;
  std::shared_ptr<void> alive_ = std::make_shared<int>(0);
  struct Uploaded {
    AudioClipPtr clip;  // held so the pointer key cannot be reused while the buffer lives
    unsigned buffer = 0;
  };
  std::map<const AudioClip*, Uploaded> buffers_;
};

}  // namespace platform
