// Multicast: one event's ordered list of (receiver, handler) entries, raised synchronously.
#pragma once

#include <array>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

// Identity of an entry: the receiver object plus the handler operation. Member-function
// handlers are told apart by their pointer's bytes (tagged with the class), named handlers
// (lambdas) by their name.
struct HandlerKey {
  const void* receiver = nullptr;
  std::type_index type = typeid(void);
  std::array<unsigned char, 2 * sizeof(void*)> method{};
  std::string name;

  bool operator==(const HandlerKey& o) const {
    return receiver == o.receiver && type == o.type && method == o.method && name == o.name;
  }

  template <class R, class M>
  static HandlerKey ForMethod(const R* receiver, M method) {
    static_assert(sizeof(M) <= sizeof(HandlerKey::method), "unexpected member pointer size");
    HandlerKey key;
    key.receiver = receiver;
    key.type = typeid(M);
    std::memcpy(key.method.data(), &method, sizeof(M));
    return key;
  }
  static HandlerKey ForName(const void* receiver, std::string_view name) {
    HandlerKey key;
    key.receiver = receiver;
    key.name = std::string(name);
    return key;
  }
};

// Reports a handler that threw during a raise; the raise then goes on with the next entry.
void ReportHandlerFailure(std::string_view what);

// The list starts with one do-nothing entry owned by the bus, which is never removed. Adding
// and removing replace the list, so a raise walks the entries present when it began.
template <class... Args>
class Multicast {
 public:
  using Handler = std::function<void(Args...)>;

  Multicast() {
    auto initial = std::make_shared<List>();
    initial->push_back(Entry{HandlerKey::ForName(this, "<bus>"), [](Args...) {}});
    entries_ = std::move(initial);
  }
  Multicast(const Multicast&) = delete;
  Multicast& operator=(const Multicast&) = delete;

  // The method may belong to a base class of the receiver.
  template <class T, class R, class... P>
  void Add(T* receiver, void (R::*method)(P...)) {
    R* self = receiver;
    Append(HandlerKey::ForMethod(self, method),
           [self, method](Args... args) { (self->*method)(std::forward<Args>(args)...); });
  }
  template <class T, class R, class... P>
  void Remove(T* receiver, void (R::*method)(P...)) {
    const R* self = receiver;
    RemoveLast(HandlerKey::ForMethod(self, method));
  }
  // For handlers that are not member functions: the name stands for the operation.
  void Add(const void* receiver, std::string_view handlerName, Handler handler) {
    Append(HandlerKey::ForName(receiver, handlerName), std::move(handler));
  }
  void Remove(const void* receiver, std::string_view handlerName) {
    RemoveLast(HandlerKey::ForName(receiver, handlerName));
  }

  void Invoke(Args... args) const {
    std::shared_ptr<const List> snapshot = entries_;
    for (const Entry& entry : *snapshot) {
      try {
        entry.handler(args...);
      } catch (const std::exception& e) {
        ReportHandlerFailure(e.what());
      } catch (...) {
        ReportHandlerFailure("unknown failure");
      }
    }
  }

  // Entries including the bus's own, so never less than 1.
  size_t Count() const { return entries_->size(); }

 private:
  struct Entry {
    HandlerKey key;
    Handler handler;
  };
  using List = std::vector<Entry>;

  void Append(HandlerKey key, Handler handler) {
    auto next = std::make_shared<List>(*entries_);
    next->push_back(Entry{std::move(key), std::move(handler)});
    entries_ = std::move(next);
  }
  void RemoveLast(const HandlerKey& key) {
    // Index 0 is the bus's own entry and never matches a receiver's key.
    for (size_t i = entries_->size(); i-- > 1;) {
      if ((*entries_)[i].key == key) {
        auto next = std::make_shared<List>(*entries_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        entries_ = std::move(next);
        return;
      }
    }
  }

  std::shared_ptr<const List> entries_;
};

