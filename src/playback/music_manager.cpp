#include "playback/music_manager.h"

#include "app/events.h"
#include "engine/node.h"
#include "playback/sound_source.h"

void MusicManager::Start() {
  asource = GetComponent<SoundSource>();
  // Lives on the app state, so the subscription lasts as long as the app.
  Events::OnSceneChange.Add(this, &MusicManager::OnSceneChange);
  subscribed_ = true;
}

void MusicManager::OnDestroy() {
  if (subscribed_) Events::OnSceneChange.Remove(this, &MusicManager::OnSceneChange);
}

void MusicManager::OnSceneChange(const std::string& sceneName) {
  if (!asource) return;
  if (sceneName == "Game") {
    // Entering the film maker always restarts its track.
    asource->SetClip(musicInGame);
    asource->SetVolume(musicInGame_gain);
    asource->Play();
    return;
  }
  if (asource->clip == musicIntro) return;  // the intro goes on undisturbed
  asource->SetClip(musicIntro);
  asource->SetVolume(musicIntro_gain);
  asource->Play();
}
