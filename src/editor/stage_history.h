// StageHistory: undo and redo of the film maker's edits within the open story.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "film/scene_data.h"

class FilmMakerUI;

// Each step is the whole film as text (the active keyframe taken from the stage) with the
// keyframe that was active. Commit() compares the present with the last step and keeps a new
// one only when the film changed, so callers may commit after anything that might be an edit.
// Undo and redo change the stage and the keyframes in memory only; the stored film changes when
// the story is saved.
class StageHistory : public engine::Component {
 public:
  struct Step {
    std::vector<SceneData> scenes;
    int active = 1;
  };

  // At least this many steps can be undone.
  size_t capacity = 100;
  FilmMakerUI* filmMakerUI = nullptr;  // configured; playback blocks undo and redo
  // Run after an undo or redo has changed the film (buttons, timeline).
  std::function<void()> onRestored;

  // Forgets every step and takes the present as the start (a film was opened).
  void Clear();
  void Commit();
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }

  // The film as it is now: the stored keyframes, the active one as the stage shows it.
  static Step Present();

 protected:
  void Start() override;
  void OnDestroy() override;
  void Update() override;

 private:
  static bool SameFilm(const Step& a, const Step& b);
  bool Busy() const;
  void Restore(const Step& step);
  void OnLoadFilm() { Clear(); }
  void MarkDirty() { dirty_ = true; }

  std::deque<Step> undo_;
  std::deque<Step> redo_;
  Step current_;
  bool started_ = false;
  bool dirty_ = false;
  bool subscribed_ = false;
};
