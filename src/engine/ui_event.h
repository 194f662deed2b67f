// UIEvent: a small listener list for control callbacks (onClick, onValueChanged, onEndEdit).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Listeners run in the order they were added. A listener may add or remove listeners (the
// change shows at the next Invoke) or destroy the control that raised it.
template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener fn) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
  }
  void RemoveListener(int id) { std::erase_if(listeners_, [id](const auto& l) { return l.first == id; }); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    const auto copy = listeners_;
    for (const auto& [id, fn] : copy)
      if (fn) fn(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
