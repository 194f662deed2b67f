/*
 * Turns requests for interface sounds into one-shots on the node's single SoundSource. Requests
 * come from the OnUiSfx event, the timeline's play event and the UI kit's controls; all of them
 * end in the OnUiSfx method, which takes clip, volume and pitch from SoundFor. Start makes the
 * three subscriptions and OnDestroy undoes them.
 */
#include "playback/ui_sfx_manager.h"

#include "app/events.h"
#include "engine/node.h"
#include "playback/sound_source.h"
#include "ui/kit_core.h"

void UiSfxManager::Start() {
  audioSource = GetComponent<SoundSource>();
  Events::OnUiSfx.Add(this, &UiSfxManager::OnUiSfx);
  Events::OnTimelinePlay.Add(this, &UiSfxManager::OnTimelinePlay);
  subscribed_ = true;
  ui::Kit& kit = ui::Kit::For(GetEngine());
  kit_ = &kit;
  kitListener_ = kit.onSound.AddListener([this](ui::Sound sound) {
    if (auto type = ForKitSound(sound)) OnUiSfx(*type);
  });
}

// Sound::None gives nothing, so the listener made in Start stays silent for it.
std::optional<UiSfxType> UiSfxManager::ForKitSound(ui::Sound sound) {
  switch (sound) {
    case ui::Sound::Click: return UiSfxType::CLICK;
    case ui::Sound::Ok: return UiSfxType::OK;
    case ui::Sound::Cancel: return UiSfxType::CANCEL;
    case ui::Sound::Open: return UiSfxType::OPEN;
    case ui::Sound::Close: return UiSfxType::CLOSE;
    case ui::Sound::Wrong: return UiSfxType::WRONG;
    case ui::Sound::None: break;
  }
  return std::nullopt;
}

void UiSfxManager::OnDestroy() {
  // Without Start there are no subscriptions to remove, and kitListener_ is not a real id yet.
  if (!subscribed_) return;
  Events::OnUiSfx.Remove(this, &UiSfxManager::OnUiSfx);
  Events::OnTimelinePlay.Remove(this, &UiSfxManager::OnTimelinePlay);
  // The kit may have gone first; the Ref then gives null and there is no listener left to remove.
  if (ui::Kit* kit = kit_.Get()) kit->onSound.RemoveListener(kitListener_);
}

// Several types share a clip and differ only in pitch: OK is `click` at 1.12 and CANCEL the same
// clip at 0.89.
std::optional<UiSfxManager::Sound> UiSfxManager::SoundFor(UiSfxType type) const {
  switch (type) {
    case UiSfxType::CLICK: return Sound{click, 1.0f, 1.0f};
    case UiSfxType::COIN: return Sound{coin, 0.1f, 1.0f};
    case UiSfxType::HAMGURGUER: return Sound{open, 0.5f, 1.0f};
    case UiSfxType::OK: return Sound{click, 1.0f, 1.12f};
    case UiSfxType::CANCEL: return Sound{click, 1.0f, 0.89f};
    case UiSfxType::PLAY: return Sound{boton, 0.15f, 1.0f};
    case UiSfxType::STOP: return Sound{boton, 0.15f, 0.8f};
    case UiSfxType::OPEN: return Sound{open, 0.5f, 1.0f};
    case UiSfxType::CLOSE: return Sound{close, 0.5f, 1.0f};
    case UiSfxType::WRONG: return Sound{wrong, 0.5f, 1.0f};
    case UiSfxType::LIKE: return Sound{like, 0.25f, 1.0f};
    case UiSfxType::MIRELLIKE: return Sound{mirelLike, 0.15f, 1.1f};
  }
  return std::nullopt;
}

// A type without an entry leaves the source's pitch and volume as the previous sound set them, and
// still reaches Play below.
void UiSfxManager::OnUiSfx(UiSfxType type) {
  if (!audioSource) return;
  if (auto sound = SoundFor(type)) {
    // The source keeps these, so a one-shot still sounding follows the newest sound's settings.
    audioSource->SetPitch(sound->pitch);
    audioSource->SetVolume(sound->volume);
    audioSource->PlayOneShot(sound->clip);
  }
  audioSource->Play();  // the source's own clip, if it has one
}

void UiSfxManager::OnTimelinePlay(bool play) { OnUiSfx(play ? UiSfxType::PLAY : UiSfxType::STOP); }
