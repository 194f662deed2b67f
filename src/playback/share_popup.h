// SharePopup: asked after a story is saved that is in no challenge yet: submit it to the
// current challenge now, or later.
#pragma once

#include <functional>

#include "engine/component.h"

namespace engine {
class Node;
}

class SharePopup : public engine::Component {
 public:
  static constexpr const char* kSaveFailedTitle = "Ops!";
  static constexpr const char* kSaveFailedText = "No pudimos guardar la historia. Probá de nuevo.";

  engine::Node* panel = nullptr;  // configured

  // How the popup reaches the user's state, the challenge list and the film store; unset ones
  // use the managers on the app state where those offer the step.
  std::function<bool()> isLogged;
  std::function<void()> deleteFromDefaultTheme;  // the story's summary out of the default theme
  std::function<void()> selectLastTheme;         // ThemesManager.SelectLastTheme: the current one
  std::function<void()> setDefaultTheme;         // ThemesManager.SetDefaultTheme
  // Saves the story and tells whether that worked.
  std::function<void(std::function<void(bool)>)> saveFilm;

  void OnShareToMirel();
  void Ok();
  void Later();
  void SetOff();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool IsLogged() const;
  // Saves, then goes on with `then` only when the save worked; a failed one is reported and
  // leaves the popup up to try again.
  void Save(std::function<void()> then);

  bool subscribed_ = false;
};
