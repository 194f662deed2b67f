/*
 * Keeps the wanted clip, gain, pitch and loop in plain fields and mirrors them to a native source
 * created in Awake. Before Awake, or without a device, the setters only record their value and
 * playback calls do nothing. SoundClips is a separate cache that loads WAV files by name on first
 * request.
 */
#include "playback/sound_source.h"

#include "platform/log.h"

SoundSource::SoundSource(platform::AudioDevice* device) : device_(device) {}

void SoundSource::Awake() {
  if (!device_) return;
  native_ = device_->CreateSource();
  native_->SetGain(volume);
  native_->SetPitch(pitch);
  native_->SetLoop(loop);
  native_->SetClip(clip);
}

void SoundSource::OnDestroy() { native_.reset(); }

void SoundSource::SetClip(platform::AudioClipPtr newClip) {
  clip = std::move(newClip);
  if (native_) native_->SetClip(clip);
}

void SoundSource::SetVolume(float v) {
  volume = v;
  if (native_) native_->SetGain(v);
}

void SoundSource::SetPitch(float p) {
  pitch = p;
  if (native_) native_->SetPitch(p);
}

void SoundSource::Play() {
  if (!native_) return;
  // Configured fields may have been set after Awake by the scene layout.
  native_->SetLoop(loop);
  native_->SetGain(volume);
  native_->SetPitch(pitch);
  // The clip is handed over again only when it differs from the one the native source holds.
  if (native_->Clip() != clip) native_->SetClip(clip);
  native_->Play();
}

void SoundSource::Stop() {
  if (native_) native_->Stop();
}

bool SoundSource::IsPlaying() const { return native_ && native_->IsPlaying(); }

void SoundSource::PlayOneShot(const platform::AudioClipPtr& once) {
  if (native_) native_->PlayOneShot(once);
}

platform::AudioClipPtr SoundClips::Get(const std::string& name) {
  auto found = loaded_.find(name);
  if (found != loaded_.end()) return found->second;
  std::string error;
  platform::AudioClipPtr clip;
  if (auto read = platform::AudioClip::LoadWav(folder_ / (name + ".wav"), &error))
    clip = std::make_shared<const platform::AudioClip>(std::move(*read));
  else
    platform::Log::Error("Sound: " + error);
  // A failed load is cached too, as a null clip. A second Get for the same missing name returns
  // null without reading the disk or logging again.
  loaded_[name] = clip;
  return clip;
}
