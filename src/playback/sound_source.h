// SoundSource: an audio source on a node (its own configured clip, gain, pitch, loop) for the
// managers that play music and interface sounds; SoundClips loads the shipped clips by name.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/component.h"
#include "platform/audio.h"

class SoundSource : public engine::Component {
 public:
  // Without a device (no sound at all) every call is a quiet no-op.
  explicit SoundSource(platform::AudioDevice* device);

  platform::AudioClipPtr clip;  // configured: what Play starts
  bool loop = false;            // configured
  float volume = 1.0f;          // configured
  float pitch = 1.0f;           // configured

  void SetClip(platform::AudioClipPtr newClip);
  void SetVolume(float v);
  void SetPitch(float p);
  // Plays `clip` from its start (nothing without one).
  void Play();
  void Stop();
  bool IsPlaying() const;
  double Position() const { return native_ ? native_->Position() : 0.0; }
  // Plays `once` on a voice of its own, on top of what the source plays.
  void PlayOneShot(const platform::AudioClipPtr& once);

  platform::AudioSource* Native() const { return native_.get(); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::AudioDevice* device_;
  std::unique_ptr<platform::AudioSource> native_;
};

// The sound files under <assets>/sounds, each read once; a missing or broken file is logged and
// gives no clip, so the sound is silent rather than the screen broken.
class SoundClips {
 public:
  explicit SoundClips(std::filesystem::path assets) : folder_(std::move(assets) / "sounds") {}
  platform::AudioClipPtr Get(const std::string& name);

 private:
  std::filesystem::path folder_;
  std::map<std::string, platform::AudioClipPtr> loaded_;
};
