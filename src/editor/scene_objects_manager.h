// SceneObjectsManager: places stage objects from their records, finds and removes them, sets the background.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/handle.h"

namespace engine {
class Node;
class SpriteRenderer;
}  // namespace engine

struct SOData;
struct SOAvatarData;
struct SOBGData;
class SceneObject;
class Avatar;
class InputsManager;

class SceneObjectsManager : public engine::Component {
 public:
  // The objects on the stage, in the order they were placed. The nodes live under `container`.
  std::vector<engine::Ref<SceneObject>> all;

  // Configured by the scene layout.
  engine::Node* container = nullptr;
  engine::NodeBuilder avatar_to_instantiate;
  engine::NodeBuilder object_to_instantiate;
  // [0]: speech balloon; [1]: the balloon kind "objects/balloon_5".
  std::vector<engine::NodeBuilder> objectSignal_to_instantiate;
  // [0]: the end sign.
  std::vector<engine::NodeBuilder> finalSignal_to_instantiate;
  engine::SpriteRenderer* background = nullptr;
  InputsManager* inputsManager = nullptr;
  // Closes the film maker's panels (the main menu wires it); empty in scenes without them.
  std::function<void()> closeAllPanels;

  engine::Ref<SceneObject> selected;
  engine::Ref<SceneObject> selectedAvatar;
  engine::Ref<Avatar> avatar;
  // The background shown; until one is set, the configured record (id 0 unless configured).
  std::shared_ptr<SOBGData> bgData;

  SceneObjectsManager();

  void AddSceneObject(const std::shared_ptr<SOData>& data);
  void DeleteSceneObject(const std::shared_ptr<SOData>& data);
  void RemoveSceneObject();
  void ResetScene();
  // Looks the background and every prop's picture up again (the catalogue has arrived), and
  // leaves the objects and their records as they are.
  void RefreshPictures();

  SceneObject* GetSceneObjectInScene(const SOData& soData) const;
  std::vector<std::shared_ptr<SOAvatarData>> GetAvatarsInScene() const;
  Avatar* GetAvatarInSceneById(int id) const;
  // The living objects of `all`, in stage order.
  std::vector<SceneObject*> Objects() const;
  size_t Count() const { return Objects().size(); }

  // Reads the record's customization string onto the avatar: look, id, action and expression.
  void SetAvatarData(Avatar* avatar, const std::shared_ptr<SOAvatarData>& data);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void SetBackground(const std::shared_ptr<SOBGData>& data);
  void AddAvatar(const std::shared_ptr<SOAvatarData>& data);
  void AddIcon(std::shared_ptr<SOData> data);
  SceneObject* Instantiate(const engine::NodeBuilder& builder);
  void PutInContainer(SceneObject* object, SOData& record);
  void Forget(SceneObject* object);
  void ResetInput();

  bool subscribed_ = false;
};
