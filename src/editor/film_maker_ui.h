// FilmMakerUI: the film panel (previous, next, new and delete keyframe, play, speed, timeline,
// counter); it decides the active keyframe, shows it on the stage and schedules the walks.
// With its speed dial (SpeedButton) and play toggle (PlayButton).
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/handle.h"

namespace engine {
class Node;
class Button;
}  // namespace engine
class Timeline;
class TimelineInSceneUI;
class PlayButton;
class ScenesData;

class FilmMakerUI : public engine::Component {
 public:
  enum class states { STOPPED = 0, PLAYING = 1 };

  states state = states::STOPPED;

  // Configured by the scene layout.
  engine::Node* panel = nullptr;
  engine::Button* nextButton = nullptr;
  engine::Button* prevButton = nullptr;
  engine::Button* playButton = nullptr;
  engine::Button* deleteButton = nullptr;
  TimelineInSceneUI* timelineInSceneUI = nullptr;
  Timeline* timeline = nullptr;
  // True in the film maker ("Game"), false in the player.
  bool inGame = true;

  // Run after every change of the film's keyframes or of the keyframe shown (the film maker's
  // history takes its step there); empty in the player.
  std::function<void()> onChanged;

  void SetOn(bool isOn);
  void New();
  void Delete();
  void Next();
  void Prev();
  void OnTimelinePlay(bool isOn);
  void JumpTo(int keyframeID);
  void AllLoaded();
  void RestartGame();
  void SetButtons();
  // Shows the active keyframe; `next`: reached moving forward.
  void SetScene(bool next);

  // Counts starts of playback; a walk scheduled in one playback never runs in another.
  int PlaybackNumber() const { return playback_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ScheduleWalk();
  void DeleteConfirmed();
  void StopWalks();
  void Changed() {
    if (onChanged) onChanged();
  }

  int playback_ = 0;
  bool subscribed_ = false;
};

// The speed dial: cycles -2..2 and points its needle at the film's speed.
class SpeedButton : public engine::Component {
 public:
  engine::Node* signal = nullptr;  // configured: the needle
  int speed = 0;

  void Clicked(int qty);
  void ChangeSpeed(int value);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool subscribed_ = false;
};

// The play/stop toggle.
class PlayButton : public engine::Component {
 public:
  engine::Node* on = nullptr;   // configured: the stop picture, shown while playing
  engine::Node* off = nullptr;  // configured: the play picture
  bool isOn = false;

  void OnClick();
  void SetButtons(bool value);

 protected:
  void Start() override;
};
