/*
 * Turns WAV bytes into 16-bit sample clips and back, and plays clips through OpenAL. A device owns
 * the context and a cache of uploaded buffers keyed by clip, so sources sharing a clip share one
 * buffer. Public source methods that reach OpenAL first check the device's weak alive token, then
 * make its context current, because OpenAL acts on whichever context is current. On a loopback
 * device, voices advance only as Render pulls samples, directly or through Pump.
 */
#include "platform/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/log.h"

namespace platform {

namespace {

// The top byte is widened to unsigned before the shift: a plain uint8_t promotes to int, where a
// byte of 128 or more shifted by 24 would land in the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// A null `error` drops the reason. The callers here ignore the result and return their own empty
// value.
bool Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }
ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }

}  // namespace

// Walks the chunks from byte 12, skipping unknown ones, and returns at the first "data" chunk.
// Whatever follows that chunk is not examined, and the size in the RIFF header is not compared
// with the real length.
std::optional<AudioClip> AudioClip::ParseWav(std::span<const uint8_t> bytes, std::string* error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    Fail(error, "not a WAVE file");
    return std::nullopt;
  }
  AudioClip clip;
  int bits = 0;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + at;
    uint32_t size = Le32(chunk + 4);
    size_t body = at + 8;
    // The loop condition guarantees body <= bytes.size(), so this subtraction cannot wrap, while
    // body + size could where size_t has 32 bits.
    if (size > bytes.size() - body) {
      Fail(error, "truncated chunk");
      return std::nullopt;
    }
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) {
        Fail(error, "short format chunk");
        return std::nullopt;
      }
      const uint8_t* f = bytes.data() + body;
      uint16_t format = Le16(f);
      clip.channels = Le16(f + 2);
      clip.sampleRate = int(Le32(f + 4));
      bits = Le16(f + 14);
      // Passing this check is what lets the data branch treat "not 16" as 8 bits, and Frames
      // divide by one or two channels.
      if (format != 1 || (bits != 8 && bits != 16) || clip.channels < 1 || clip.channels > 2 ||
          clip.sampleRate < 1000 || clip.sampleRate > 192000) {
        Fail(error, "unsupported WAVE format (8/16-bit PCM, mono or stereo)");
        return std::nullopt;
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        Fail(error, "data before format");
        return std::nullopt;
      }
      const uint8_t* d = bytes.data() + body;
      if (bits == 16) {
        clip.samples.resize(size / 2);
        for (size_t i = 0; i < clip.samples.size(); ++i) clip.samples[i] = int16_t(Le16(d + 2 * i));
      } else {
        clip.samples.resize(size);
        // 8-bit WAV samples are unsigned with silence at 128, so they are centred before scaling:
        // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        for (size_t i = 0; i < size; ++i) clip.samples[i] = int16_t((int(d[i]) - 128) << 8);
      }
      // Drops an incomplete last frame: five stereo samples make two frames, so four samples stay.
      clip.samples.resize(clip.Frames() * size_t(clip.channels));
      return clip;
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte. A 5-byte chunk at 12
    // has its body at 20 and the next chunk at 26.
    at = body + size + (size & 1);
  }
  Fail(error, haveFormat ? "no data chunk" : "no format chunk");
  return std::nullopt;
}

std::optional<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fail(error, "cannot read " + path.string());
    return std::nullopt;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  auto clip = ParseWav(bytes, &why);
  if (!clip) {
    Fail(error, path.string() + ": " + why);
    return std::nullopt;
  }
  // ParseWav knows no file, so the name is set here, without folder or extension; BufferFor uses
  // it in its error log.
  clip->name = path.stem().string();
  return clip;
}

// Writes a 44-byte header and then the samples, 16-bit whatever the source was: a clip parsed from
// an 8-bit file comes out twice as large.
std::vector<uint8_t> AudioClip::EncodeWav() const {
  std::vector<uint8_t> out;
  const uint32_t dataSize = uint32_t(samples.size() * 2);
  out.reserve(44 + dataSize);
  // Four-character chunk names one byte at a time (GCC 12 misreads a list insert in Release).
  auto tag = [&out](const char* name) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(name[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 header bytes plus the
  // samples.
  Put32(out, 36 + dataSize);
  tag("WAVE");
  tag("fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, uint16_t(channels));
  Put32(out, uint32_t(sampleRate));
  // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
  Put32(out, uint32_t(sampleRate * channels * 2));
  Put16(out, uint16_t(channels * 2));
  Put16(out, 16);
  tag("data");
  Put32(out, dataSize);
  for (int16_t s : samples) Put16(out, uint16_t(s));
  return out;
}

// --- device ---

std::unique_ptr<AudioDevice> AudioDevice::OpenOutput(std::string* error) {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    Fail(error, "no audio output device");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context) {
    alcCloseDevice(device);
    Fail(error, "cannot create an audio context");
    return nullptr;
  }
  std::unique_ptr<AudioDevice> out(new AudioDevice());
  out->device_ = device;
  out->context_ = context;
  ALCint rate = 0;
  // The context was created without attributes, so OpenAL chose the mixing rate and it has to be
  // asked for.
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
  out->sampleRate_ = rate;
  return out;
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int sampleRate, std::string* error) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    Fail(error, "OpenAL has no loopback device");
    return nullptr;
  }
  // Extension functions are looked up by name at run time; a null result takes the same error path
  // as a device that fails to open.
  auto openLoopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  ALCdevice* device = openLoopback ? openLoopback(nullptr) : nullptr;
  if (!device) {
    Fail(error, "cannot open the loopback device");
    return nullptr;
  }
  // This format must match the buffer in Render, two floats per frame. The list of pairs ends with
  // a zero.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, sampleRate, 0};
  ALCcontext* context = alcCreateContext(device, attrs);
  if (!context) {
    alcCloseDevice(device);
    Fail(error, "the loopback device refused stereo float at " + std::to_string(sampleRate) + " Hz");
    return nullptr;
  }
  std::unique_ptr<AudioDevice> out(new AudioDevice());
  out->device_ = device;
  out->context_ = context;
  out->loopback_ = true;
  out->sampleRate_ = sampleRate;
  return out;
}

// A failed output is only logged; `error` is written when the loopback device fails too, and then
// the result is null.
std::unique_ptr<AudioDevice> AudioDevice::OpenOutputOrSilent(std::string* error) {
  std::string why;
  if (auto out = OpenOutput(&why)) return out;
  Log::Warning("Audio: " + why + "; sounds play silently");
  auto silent = OpenLoopback(48000, error);
  if (silent) silent->SetDrainOnPump(true);
  return silent;
}

// The order matters. The token goes first, so sources that outlive the device stop using their
// reference to it. Buffers are deleted while the context is current, the context is released
// before it is destroyed, and the device closes last.
AudioDevice::~AudioDevice() {
  alive_.reset();
  if (MakeCurrent()) {
    for (auto& [key, up] : buffers_) alDeleteBuffers(1, &up.buffer);
  }
  alcMakeContextCurrent(nullptr);
  if (context_) alcDestroyContext(Ctx(context_));
  if (device_) alcCloseDevice(Dev(device_));
}

// Several devices may exist, so the current context is compared before each use and switched only
// when it differs.
bool AudioDevice::MakeCurrent() const {
  if (!context_) return false;
  if (alcGetCurrentContext() == Ctx(context_)) return true;
  return alcMakeContextCurrent(Ctx(context_)) == ALC_TRUE;
}

// Returns 0 when there is nothing playable or the upload fails. Success is cached by clip address
// until the device is destroyed; a failure is not cached, so the next call tries again.
unsigned AudioDevice::BufferFor(const AudioClipPtr& clip) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  auto found = buffers_.find(clip.get());
  if (found != buffers_.end()) return found->second.buffer;
  ALuint buffer = 0;
  // Clears any older error, so the check below reports only on this upload.
  alGetError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip->samples.data(),
               ALsizei(clip->samples.size() * sizeof(int16_t)), clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    Log::Error("Audio: cannot upload clip " + clip->name);
    return 0;
  }
  buffers_[clip.get()] = Uploaded{clip, buffer};
  return buffer;
}

std::unique_ptr<AudioSource> AudioDevice::CreateSource() {
  return std::unique_ptr<AudioSource>(new AudioSource(*this));
}

// The result has two floats per requested frame, left at zero when nothing can be mixed; zero or
// negative counts give an empty vector.
std::vector<float> AudioDevice::Render(int frames) {
  std::vector<float> out(size_t(std::max(frames, 0)) * 2, 0.0f);
  if (!loopback_ || frames <= 0) return out;
  static auto render =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!render || !MakeCurrent()) return out;
  render(Dev(device_), out.data(), frames);
  return out;
}

void AudioDevice::Pump(double seconds) {
  if (!loopback_ || !drainOnPump_ || seconds <= 0) return;
  // A long stall (a breakpoint, a slow frame) drains at most a second at once.
  drainDebt_ = std::min(drainDebt_ + seconds * sampleRate_, double(sampleRate_));
  int frames = int(drainDebt_);
  if (frames <= 0) return;
  drainDebt_ -= frames;
  Render(frames);
}

// --- source ---

AudioSource::AudioSource(AudioDevice& device) : device_(device), deviceAlive_(device.alive_) {
  // source_ stays 0 if the context cannot be made current, which is why later methods test it.
  if (device_.MakeCurrent()) alGenSources(1, &source_);
}

AudioSource::~AudioSource() {
  // The token is tested before device_ is touched, since that reference dangles once the device is
  // gone.
  if (deviceAlive_.expired() || !device_.MakeCurrent()) return;
  for (unsigned v : oneShots_) {
    alSourceStop(v);
    alDeleteSources(1, &v);
  }
  if (source_) {
    alSourceStop(source_);
    alDeleteSources(1, &source_);
  }
}

// The clip is remembered even when no voice can take it. The voice is stopped first because OpenAL
// refuses a new buffer on a playing source, and it stays stopped until Play. A null or unusable
// clip attaches buffer 0, which detaches the old one.
void AudioSource::SetClip(AudioClipPtr clip) {
  clip_ = std::move(clip);
  if (deviceAlive_.expired() || !device_.MakeCurrent() || !source_) return;
  alSourceStop(source_);
  alSourcei(source_, AL_BUFFER, ALint(device_.BufferFor(clip_)));
}

void AudioSource::SetGain(float gain) {
  // Stored before the early return, so Gain and later one-shots see the clamped value; 1.7 is kept
  // as 1.0.
  gain_ = std::clamp(gain, 0.0f, 1.0f);
  if (deviceAlive_.expired() || !device_.MakeCurrent()) return;
  if (source_) alSourcef(source_, AL_GAIN, gain_);
  for (unsigned v : oneShots_) alSourcef(v, AL_GAIN, gain_);
}

void AudioSource::SetPitch(float pitch) {
  // OpenAL takes any positive pitch; a zero or negative one would stall the voice.
  pitch_ = std::clamp(pitch, 0.01f, 10.0f);
  if (deviceAlive_.expired() || !device_.MakeCurrent()) return;
  if (source_) alSourcef(source_, AL_PITCH, pitch_);
  for (unsigned v : oneShots_) alSourcef(v, AL_PITCH, pitch_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (deviceAlive_.expired() || !device_.MakeCurrent() || !source_) return;
  // Only the source's own voice loops. One-shots must reach their end, or Reap could not collect
  // them.
  alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::Play() {
  if (!clip_ || deviceAlive_.expired() || !device_.MakeCurrent() || !source_) return;
  alSourceRewind(source_);
  alSourcePlay(source_);
}

void AudioSource::Stop() {
  if (deviceAlive_.expired() || !device_.MakeCurrent() || !source_) return;
  alSourceStop(source_);
}

bool AudioSource::IsPlaying() const {
  if (deviceAlive_.expired() || !device_.MakeCurrent() || !source_) return false;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

double AudioSource::Position() const {
  if (deviceAlive_.expired() || !device_.MakeCurrent() || !source_) return 0.0;
  ALfloat seconds = 0;
  alGetSourcef(source_, AL_SEC_OFFSET, &seconds);
  return seconds;
}

// Deletes finished one-shots from OpenAL and from the list in one pass. The caller must have made
// the context current. It is const because OneShotsPlaying is, hence the mutable list.
void AudioSource::Reap() const {
  std::erase_if(oneShots_, [](unsigned v) {
    ALint state = 0;
    alGetSourcei(v, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING || state == AL_INITIAL) return false;
    alDeleteSources(1, &v);
    return true;
  });
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip) {
  if (!clip || deviceAlive_.expired() || !device_.MakeCurrent()) return;
  unsigned buffer = device_.BufferFor(clip);
  if (!buffer) return;
  // Finished voices go before the limit is tested, so they cannot push out one that still sounds.
  Reap();
  if (int(oneShots_.size()) >= AudioDevice::kMaxOneShots) {
    // Voices are appended as they start, so the front is the oldest; with 16 sounding, the next
    // one replaces it.
    unsigned oldest = oneShots_.front();
    alSourceStop(oldest);
    alDeleteSources(1, &oldest);
    oneShots_.erase(oneShots_.begin());
  }
  ALuint voice = 0;
  alGetError();
  alGenSources(1, &voice);
  // When OpenAL has no voice left, the sound is dropped without a log entry.
  if (alGetError() != AL_NO_ERROR) return;
  alSourcei(voice, AL_BUFFER, ALint(buffer));
  alSourcef(voice, AL_GAIN, gain_);
  alSourcef(voice, AL_PITCH, pitch_);
  alSourcePlay(voice);
  oneShots_.push_back(voice);
}

int AudioSource::OneShotsPlaying() const {
  if (deviceAlive_.expired() || !device_.MakeCurrent()) return 0;
  Reap();
  return int(oneShots_.size());
}

}  // namespace platform
