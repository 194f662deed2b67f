/*
 * Keeps scene builders by name and swaps scenes in one deferred step. LoadScene only records a
 * name. ProcessPendingLoad later destroys the root nodes that are not persistent, runs the builder
 * and then calls the hooks.
 */
#include "engine/scene_manager.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

bool SceneManager::Register(std::string name, Builder builder) {
  if (Has(name)) {
    LogError("Register: scene '" + name + "' is registered already; the first one stays");
    refused_.push_back(std::move(name));
    return false;
  }
  builders_.emplace(std::move(name), std::move(builder));
  return true;
}

void SceneManager::LoadScene(const std::string& name) {
  if (!Has(name)) {
    LogWarning("LoadScene: no scene named '" + name + "'; ignored");
    return;
  }
  pending_ = name;
}

int SceneManager::AddLoadedHook(LoadedHook hook) {
  const int id = nextHookId_++;
  hooks_.emplace_back(id, std::move(hook));
  return id;
}

void SceneManager::RemoveLoadedHook(int id) {
  std::erase_if(hooks_, [id](const auto& h) { return h.first == id; });
}

void SceneManager::ProcessPendingLoad() {
  // A builder or hook may ask for another scene; that one waits for the end of the next frame.
  if (pending_.empty()) return;
  const std::string name = std::move(pending_);
  // Cleared before the builder runs, or a request made by it would be lost.
  pending_.clear();
  for (Node* n : engine_.RootNodes())
    if (!n->IsPersistent()) n->Destroy();
  engine_.FreeDead();
  current_ = name;
  auto it = builders_.find(name);
  if (it != builders_.end()) {
    Builder builder = it->second;  // the builder may register scenes
    builder(engine_);
  }
  // Iterates over a copy, since a hook may add or remove hooks. One removed by an earlier hook is
  // skipped by the check below; one added now waits for the next load.
  auto hooks = hooks_;
  for (auto& [id, hook] : hooks) {
    const bool stillThere = std::any_of(hooks_.begin(), hooks_.end(), [id = id](const auto& h) { return h.first == id; });
    if (stillThere) hook(name);
  }
}

}  // namespace engine
