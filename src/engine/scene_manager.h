// SceneManager: scenes registered by name as builder functions, loaded at the end of a frame.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {

class Engine;

class SceneManager {
 public:
  // Builds the scene's nodes into the (already emptied) world.
  using Builder = std::function<void(Engine&)>;
  using LoadedHook = std::function<void(const std::string& sceneName)>;

  explicit SceneManager(Engine& engine) : engine_(engine) {}

  // A name names one scene: a second registration of it is refused (logged as an error, the
  // first builder stays) and false; the names refused so far are kept for whoever builds the
  // table to report.
  bool Register(std::string name, Builder builder);
  bool Has(const std::string& name) const { return builders_.count(name) != 0; }
  const std::vector<std::string>& RefusedNames() const { return refused_; }

  // Requests a load; it happens at the end of the current frame (or of the next frame when
  // called between frames). Later requests in the same frame win. An unknown name is logged and
  // ignored, leaving any earlier request standing.
  void LoadScene(const std::string& name);
  bool HasPendingLoad() const { return !pending_.empty(); }
  const std::string& PendingScene() const { return pending_; }

  // Name of the scene last loaded; empty before the first load.
  const std::string& CurrentScene() const { return current_; }

  // Called after each load, once the new scene has been built. Returns an id for RemoveLoadedHook.
  int AddLoadedHook(LoadedHook hook);
  void RemoveLoadedHook(int id);

 private:
  friend class Engine;
  // Destroys every top-level node not marked persistent, builds the pending scene, runs hooks.
  void ProcessPendingLoad();

  Engine& engine_;
  std::map<std::string, Builder> builders_;
  std::vector<std::string> refused_;
  std::string current_;
  std::string pending_;
  std::vector<std::pair<int, LoadedHook>> hooks_;
  int nextHookId_ = 1;
};

}  // namespace engine
