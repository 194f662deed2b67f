// Object (base of nodes and components) and Ref<T>, a handle that reads empty once its target dies.
#pragma once

#include <memory>
#include <type_traits>

namespace engine {

// Anything a handle may point at. Death is a flag shared with every handle, set the moment the
// object is destroyed, so holders never reach freed memory and dead objects stop being called.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  bool IsAlive() const { return *alive_; }
  const std::shared_ptr<bool>& AliveFlag() const { return alive_; }

 protected:
  ~Object() { *alive_ = false; }
  void MarkDead() { *alive_ = false; }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) alive_ = target->AliveFlag();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}

  // The target, or nullptr once it has been destroyed (or was never set).
  T* Get() const { return (ptr_ && alive_ && *alive_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() {
    ptr_ = nullptr;
    alive_.reset();
  }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> alive_;
};

}  // namespace engine
