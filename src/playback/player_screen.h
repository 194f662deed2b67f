// PlayerScreen: the film player's overlay: the story's title, author and likes, the like button,
// the own-story controls (rename, edit, delete), an administrator's delete and Back.
#pragma once

#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/handle.h"
#include "film/scenes_data.h"

namespace engine {
class Engine;
class Node;
class Text;
}  // namespace engine

class PlayerScreen : public engine::Component {
 public:
  engine::Ref<engine::Text> username;
  engine::Ref<engine::Text> storyField;
  engine::Ref<engine::Text> likesField;
  engine::Node* likesOn = nullptr;
  engine::Node* likesReady = nullptr;
  engine::Node* myStory = nullptr;
  engine::Node* othersStory = nullptr;
  engine::Node* deleteForAdmins = nullptr;
  engine::Node* controls = nullptr;  // everything above, hidden in close-up
  bool isMine = false;

  void OnLike();
  void EditTitle();
  void Edit();
  void Back();
  void Delete();
  void OnGetUserName(const std::string& uname);
  void UpdateLikes(int likes);
  void AddLikes(int likes);
  void EditName(const std::string& newName);
  void OnRegisterConfirm(bool ok);
  void OnConfirm(bool ok);
  void OnDeleted(const std::string& filmId);
  void SetLikes(bool isReady);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  // The film shown; answers for any other film (a late one) are dropped.
  std::shared_ptr<ScenesData::FilmData> Film() const;
  bool Shows(const std::shared_ptr<ScenesData::FilmData>& film) const { return film && film == shown_; }
  void ShowLikes();
  std::shared_ptr<ScenesData::FilmData> shown_;
  bool subscribed_ = false;
};

// The player's overlay and its film panel (play toggle and timeline) in the scene being built.
PlayerScreen* BuildPlayerScreen(engine::Engine& engine);
