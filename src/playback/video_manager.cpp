#include "playback/video_manager.h"

#include "app/data.h"
#include "app/events.h"
#include "community/themes_manager.h"
#include "film/scenes_data.h"
#include "engine/node.h"
#include "platform/log.h"
#include "playback/video_screen.h"
#include "playback/youtube_parser.h"

bool VideoManager::VideosEnabled() const {
  Data* data = Data::Instance();
  return data && data->VIDEO_ENABLE;
}

bool VideoManager::OnMainPanel() const {
  Data* data = Data::Instance();
  return data && data->mainMenuState == Data::MainMenuStates::MAIN;
}

void VideoManager::Start() {
  Events::OnVideoError.Add(this, &VideoManager::OnVideoError);
  subscribed_ = true;
  youtubeParser = GetComponent<YoutubeParser>();
  if (videoPlayer) {
    // A clip that cannot be played is a video in error, like a lookup that found nothing.
    videoPlayer->onError = [](const std::string&) { Events::OnVideoError.Invoke(true); };
  }
  if (VideosEnabled() && OnMainPanel() && videoPlayer) {
    videoPlayer->SetEnabled(true);
    if (!youtubeParser || !youtubeParser->IsEnabled()) videoPlayer->Play();
    endHandler_ = videoPlayer->AddEndReached([this] { EndReached(); });
  }
  Events::OnVideoError.Invoke(false);
}

void VideoManager::OnDestroy() {
  if (subscribed_) Events::OnVideoError.Remove(this, &VideoManager::OnVideoError);
  if (videoPlayer && endHandler_) videoPlayer->RemoveEndReached(endHandler_);
}

void VideoManager::LoadAndPlay() {
  if (!VideosEnabled() || !videoPlayer) return;
  // The main menu asks for its video from its own Start, which may run before this one's: the
  // lookup is found here too, or the app's own clip would play instead of the challenge's.
  if (!youtubeParser) youtubeParser = GetComponent<YoutubeParser>();
  videoPlayer->SetEnabled(true);
  videoPlayer->SetTime(0);
  if (youtubeParser && youtubeParser->IsEnabled()) {
    Events::OnVideoError.Invoke(false);
    youtubeParser->videoId = SelectedVideoId();
    youtubeParser->GetMp4Url([this](const std::string& url) { Play(url); });
    return;
  }
  if (OnMainPanel()) videoPlayer->Play();
}

void VideoManager::Pause() {
  if (videoPlayer) videoPlayer->Pause();
}

void VideoManager::Play(const std::string& url) {
  // The user has left the main panel meanwhile: nothing is played, and no loading overlay goes
  // up that only its watchdog would take down again (with a false "Ops!").
  if (!OnMainPanel()) {
    platform::Log::Debug("VideoManager: the main panel was left before the video arrived");
    return;
  }
  Events::OnLoading.Invoke(true);
  loadingVideo = true;
  videoPlayer->url = url;
  videoPlayer->Play();
}

void VideoManager::Update() {
  if (loadingVideo && videoPlayer && videoPlayer->IsPrepared()) {
    loadingVideo = false;
    Events::OnLoading.Invoke(false);
  }
}

void VideoManager::OnVideoError(bool show) {
  if (!show) {
    if (videoContainer) videoContainer->SetActive(true);
    return;
  }
  if (videoContainer) videoContainer->SetActive(false);
  loadingVideo = false;
  Events::OnLoading.Invoke(false);
}

std::string VideoManager::SelectedVideoId() const {
  if (selectedVideoId) return selectedVideoId();
  Data* data = Data::Instance();
  if (data && data->themesManager && data->themesManager->selectedTheme)
    return data->themesManager->selectedTheme->videoId;
  return {};
}

void VideoManager::EndReached() {
  if (loadThemeStories) {
    loadThemeStories();
  } else if (Data* data = Data::Instance(); data && data->scenesData) {
    data->scenesData->LoadThemeFilmMetadataFromServer(0);
  }
  Events::ChangeMainState.Invoke(Data::MainMenuStates::ALL_STORIES);
}
