/*
 * Builds stage objects from records, keeps the list of them, and finds or removes them again.
 * Requests arrive as direct calls or through the events subscribed in Start, and the type of the
 * record decides whether it sets the background, an avatar or a prop. Avatars and props take the
 * same path: a template is instantiated, posed from its record, bound with Init and then added to
 * `all`. That list holds weak references, so lookups go through Objects(), which leaves out the
 * dead ones. Pictures and avatar looks depend on the catalogue in Data, which may not be there
 * yet.
 */
#include "editor/scene_objects_manager.h"

#include <algorithm>

#include "app/data.h"
#include "app/events.h"
#include "app/quillo_utils.h"
#include "customization/customization_string.h"
#include "customization/customizer.h"
#include "economy/items.h"
#include "editor/avatar.h"
#include "editor/inputs_manager.h"
#include "editor/scene_object.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "platform/log.h"
#include "records/so_data.h"

namespace {

// "objects/balloon_5" is left out because it has a template of its own; callers that mean any
// balloon test for it separately.
bool IsBalloon(const std::string& itemName) {
  return itemName == "objects/balloon_1" || itemName == "objects/balloon_2" || itemName == "objects/balloon_3";
}

bool SamePosition(const engine::Vec3& a, const engine::Vec3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  // Squared distance, so positions closer than 0.00001 count as the same.
  return dx * dx + dy * dy + dz * dz < 1e-10f;
}

}  // namespace

SceneObjectsManager::SceneObjectsManager() : bgData(std::make_shared<SOBGData>()) {}

void SceneObjectsManager::Start() {
  Events::AddSceneObject.Add(this, &SceneObjectsManager::AddSceneObject);
  Events::DeleteSceneObject.Add(this, &SceneObjectsManager::DeleteSceneObject);
  Events::RemoveSceneObject.Add(this, &SceneObjectsManager::RemoveSceneObject);
  subscribed_ = true;
}

void SceneObjectsManager::OnDestroy() {
  // Start may never have run, in which case there is nothing to unsubscribe.
  if (!subscribed_) return;
  Events::AddSceneObject.Remove(this, &SceneObjectsManager::AddSceneObject);
  Events::DeleteSceneObject.Remove(this, &SceneObjectsManager::DeleteSceneObject);
  Events::RemoveSceneObject.Remove(this, &SceneObjectsManager::RemoveSceneObject);
  subscribed_ = false;
}

// The result is a snapshot: a caller may change `all` while looping over it, but the pointers do
// not keep the objects alive.
std::vector<SceneObject*> SceneObjectsManager::Objects() const {
  std::vector<SceneObject*> out;
  out.reserve(all.size());
  for (const auto& ref : all)
    if (SceneObject* o = ref.Get()) out.push_back(o);
  return out;
}

void SceneObjectsManager::AddSceneObject(const std::shared_ptr<SOData>& data) {
  if (!data) return;
  if (auto bg = std::dynamic_pointer_cast<SOBGData>(data)) {
    SetBackground(bg);
  } else if (auto avatarData = std::dynamic_pointer_cast<SOAvatarData>(data)) {
    AddAvatar(avatarData);
  } else if (std::dynamic_pointer_cast<SOIconData>(data)) {
    AddIcon(data);
  }
  // Actions and expressions are not stage objects.
}

void SceneObjectsManager::SetBackground(const std::shared_ptr<SOBGData>& data) {
  std::shared_ptr<SOBGData> found;
  // For a known id the catalogue's own record becomes bgData, shared and not copied, so changes
  // made through bgData reach the catalogue as well.
  if (const Data* app = Data::Instance(); app && app->items) found = app->items->GetBackground(data->id);
  if (found) {
    found->LoadIcon(Data::Packs());  // the catalogue's record is drawn for the first time here
  } else {
    // A background the catalogue does not (yet) know keeps its id, so writing the stage back
    // does not turn the keyframe's background into another one; nothing is shown for it.
    platform::Log::Info("SceneObjectsManager: background " + std::to_string(data->id) + " is not in the catalogue");
    found = std::make_shared<SOBGData>();
    found->id = data->id;
    found->itemName = data->itemName;
    found->itemData = data->itemData;
    found->icon = data->icon;
  }
  bgData = found;
  if (background) background->SetSprite(found->icon);
}

SceneObject* SceneObjectsManager::Instantiate(const engine::NodeBuilder& builder) {
  if (!builder) {
    platform::Log::Warning("SceneObjectsManager: no template configured for this kind of object");
    return nullptr;
  }
  engine::Node* node = builder(GetEngine(), container);
  if (!node) return nullptr;
  SceneObject* object = node->GetComponent<SceneObject>();
  if (!object) {
    platform::Log::Warning("SceneObjectsManager: a template without a stage object was skipped");
    // The node was already built under the container; left there it would stay on the stage
    // without an entry in `all`.
    node->Destroy();
  }
  return object;
}

// Has to run before Init, whose hit area is measured from the node's scale and the world bounds of
// its pictures.
void SceneObjectsManager::PutInContainer(SceneObject* object, SOData& record) {
  engine::Node* node = object->GetNode();
  node->SetParent(container, false);
  node->SetLocalPosition(record.pos);
  node->SetLocalRotation(record.rot);
  // Size 0 would make the object invisible and leave it without a hit area. The 1 goes into the
  // record too, so it is kept when the stage is written back.
  if (record.size == 0.0f) record.size = 1.0f;
  node->SetLocalScale(engine::Vec2(record.size, record.size));
}

void SceneObjectsManager::ResetInput() {
  if (inputsManager) inputsManager->ResetAll();
}

void SceneObjectsManager::AddAvatar(const std::shared_ptr<SOAvatarData>& data) {
  SceneObject* object = Instantiate(avatar_to_instantiate);
  if (!object) return;
  selected = object;
  PutInContainer(object, *data);
  object->Init(data);
  selectedAvatar = object;
  ResetInput();
  Avatar* actor = object->GetComponent<Avatar>();
  avatar = actor;
  // An empty or one-character string holds no look to read; the avatar then keeps the one of its
  // template.
  if (actor && data->customizationSerialized.size() > 1) SetAvatarData(actor, data);
  all.emplace_back(object);
}

void SceneObjectsManager::AddIcon(std::shared_ptr<SOData> data) {
  // Relies on AddSceneObject having checked that the record is an SOIconData.
  auto* icon = static_cast<SOIconData*>(data.get());
  const std::string name = icon->itemName;
  const bool balloon = IsBalloon(name) || name == "objects/balloon_5";
  const bool special = balloon || name == "objects/fin";
  // Fetched before a balloon's record is exchanged below, because the new record does not take
  // over the icon.
  engine::TexturePtr picture = special ? icon->SetRealIcon() : icon->icon;

  // Balloons carry their text: a plain icon record is turned into a text-carrying one.
  if (balloon && !std::dynamic_pointer_cast<SOInputData>(data)) {
    // From here on the object is bound to this new record, so later edits on the stage do not
    // reach the one the caller passed in. `icon` still points to the old record and is not used
    // after the exchange.
    auto input = std::make_shared<SOInputData>();
    input->itemName = icon->itemName;
    input->pos = icon->pos;
    input->id = icon->id;
    input->rot = icon->rot;
    input->size = icon->size;
    input->customizationSerialized = icon->customizationSerialized;
    data = input;
  }

  const engine::NodeBuilder* builder = &object_to_instantiate;
  static const engine::NodeBuilder kNone;
  auto pick = [&](const std::vector<engine::NodeBuilder>& list, size_t i) {
    // A template missing from the list selects the empty builder, so Instantiate logs it and
    // nothing is placed, instead of a plain prop standing in.
    builder = i < list.size() ? &list[i] : &kNone;
  };
  if (IsBalloon(name))
    pick(objectSignal_to_instantiate, 0);
  else if (name == "objects/balloon_5")
    pick(objectSignal_to_instantiate, 1);
  else if (name == "objects/fin")
    pick(finalSignal_to_instantiate, 0);

  SceneObject* object = Instantiate(*builder);
  if (!object) return;
  selected = object;
  // The picture must be set before Init, which sizes the hit area to what the renderers show.
  if (auto* sr = object->GetNode()->GetComponentInChildren<engine::SpriteRenderer>(true)) sr->SetSprite(picture);
  PutInContainer(object, *data);
  // Dead references are dropped first so that the size below counts living objects only.
  all.erase(std::remove_if(all.begin(), all.end(), [](const engine::Ref<SceneObject>& r) { return !r; }), all.end());
  // With three objects on the stage, a prop without an id gets 3; on an empty stage it keeps 0.
  // Props are found by position, not by this id.
  if (data->id == 0) data->id = static_cast<int>(all.size());
  object->Init(data);
  ResetInput();
  all.emplace_back(object);
}

void SceneObjectsManager::RefreshPictures() {
  // SetBackground replaces bgData, so it is handed a copy. If the id is still unknown, the copy's
  // name, item and icon are carried over.
  if (bgData) SetBackground(std::make_shared<SOBGData>(*bgData));
  for (SceneObject* o : Objects()) {
    auto* icon = dynamic_cast<SOIconData*>(o->data.get());
    if (!icon) continue;
    const std::string& name = icon->itemName;
    engine::TexturePtr picture;
    if (IsBalloon(name) || name == "objects/balloon_5" || name == "objects/fin") {
      picture = icon->SetRealIcon();
    } else {
      icon->SetIcon(Data::Packs());
      picture = icon->icon;
    }
    // The end sign draws its own pieces; a balloon's first renderer is its picture.
    if (name == "objects/fin") continue;
    if (auto* sr = o->GetNode()->GetComponentInChildren<engine::SpriteRenderer>(true)) sr->SetSprite(picture);
  }
}

// Compares records, not nodes: SceneObjectsOrderer changes the z of the nodes, which would break a
// match by node position.
SceneObject* SceneObjectsManager::GetSceneObjectInScene(const SOData& soData) const {
  const bool isAvatar = dynamic_cast<const SOAvatarData*>(&soData) != nullptr;
  const bool isIcon = dynamic_cast<const SOIconData*>(&soData) != nullptr;
  for (SceneObject* o : Objects()) {
    const SOData* d = o->data.get();
    if (!d) continue;
    if (isAvatar) {
      if (dynamic_cast<const SOAvatarData*>(d) && d->id == soData.id) return o;
    } else if (isIcon) {
      // Item names are not compared: of two props on one spot, the first placed is found.
      if (dynamic_cast<const SOIconData*>(d) && SamePosition(d->pos, soData.pos)) return o;
    }
  }
  return nullptr;
}

void SceneObjectsManager::Forget(SceneObject* object) {
  // Taken off the list before the node is destroyed, so that Objects() no longer returns it.
  // `object` must not be null.
  all.erase(std::remove_if(all.begin(), all.end(),
                           [object](const engine::Ref<SceneObject>& r) { return !r || r.Get() == object; }),
            all.end());
  object->GetNode()->Destroy();
}

void SceneObjectsManager::DeleteSceneObject(const std::shared_ptr<SOData>& data) {
  if (!data) return;
  if (SceneObject* o = GetSceneObjectInScene(*data)) Forget(o);
}

void SceneObjectsManager::RemoveSceneObject() {
  Events::HideSoButtons.Invoke();
  // `selected` is also set by AddAvatar and AddIcon, so right after placing, this removes the
  // newest object. With nothing selected, the panels are still closed.
  if (SceneObject* o = selected.Get()) Forget(o);
  if (closeAllPanels) closeAllPanels();
}

// The background and bgData stay as they are; only the placed objects go.
void SceneObjectsManager::ResetScene() {
  QuilloUtils::RemoveAllChildsIn(container);
  all.clear();
}

// Returns the records themselves, so a change made by the caller changes the avatars on the stage.
std::vector<std::shared_ptr<SOAvatarData>> SceneObjectsManager::GetAvatarsInScene() const {
  std::vector<std::shared_ptr<SOAvatarData>> out;
  for (SceneObject* o : Objects())
    if (o->GetComponent<Avatar>())
      if (auto d = std::dynamic_pointer_cast<SOAvatarData>(o->data)) out.push_back(d);
  return out;
}

Avatar* SceneObjectsManager::GetAvatarInSceneById(int id) const {
  for (SceneObject* o : Objects())
    if (auto* a = dynamic_cast<Avatar*>(o); a && a->data && a->data->id == id) return a;
  return nullptr;
}

void SceneObjectsManager::SetAvatarData(Avatar* target, const std::shared_ptr<SOAvatarData>& data) {
  if (!target || !data) return;
  const Data* app = Data::Instance();
  // Read takes the lists by reference, so they must exist before it is called.
  if (!app || !app->items || !app->customizer) {
    platform::Log::Warning("SceneObjectsManager: no item lists yet; the avatar keeps its template look");
    return;
  }
  CustomizationString::Read(data->customizationSerialized, *app->items, *app->customizer, *target);
}
