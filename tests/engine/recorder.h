// Test helpers: an engine on a manual clock and a component that writes its lifecycle to a log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine_test {

inline std::unique_ptr<engine::Engine> MakeEngine() {
  return std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
}

class Recorder : public engine::Component {
 public:
  Recorder(std::vector<std::string>* log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  int updates = 0;

 protected:
  void Awake() override { Note("awake"); }
  void OnEnable() override { Note("enable"); }
  void Start() override { Note("start"); }
  void Update() override {
    ++updates;
    Note("update");
  }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const char* what) { log_->push_back(tag_ + ":" + what); }
  std::vector<std::string>* log_;
  std::string tag_;
};

}  // namespace engine_test
