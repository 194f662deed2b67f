// UiSfxManager: the short interface sounds screens ask for through OnUiSfx, each with its own
// volume and pitch, and the play and stop sounds of film playback.
#pragma once

#include <optional>

#include "app/ui_sfx_type.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "platform/audio.h"

class SoundSource;
namespace ui {
class Kit;
enum class Sound;
}

class UiSfxManager : public engine::Component {
 public:
  using UISfxType = ::UiSfxType;

  // Configured clips.
  platform::AudioClipPtr coin, click, boton, open, close, wrong, like, mirelLike;
  SoundSource* audioSource = nullptr;  // the source on the same node, taken when it starts

  struct Sound {
    platform::AudioClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
  };
  // The clip, volume and pitch of a type; nothing for a value outside the table.
  std::optional<Sound> SoundFor(UiSfxType type) const;

  void OnUiSfx(UiSfxType type);
  void OnTimelinePlay(bool play);
  // The UI kit's controls announce their sounds by the kit's own names.
  static std::optional<UiSfxType> ForKitSound(ui::Sound sound);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
  engine::Ref<ui::Kit> kit_;
  int kitListener_ = 0;
};
