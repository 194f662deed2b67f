// Push-messaging client: prerequisite check plus token and message hooks.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace platform {

enum class PushStatus { Available, Unavailable };

const char* PushStatusName(PushStatus status);

struct PushMessage {
  std::string from;
  std::string title;
  std::string body;
  std::map<std::string, std::string> data;
};

class PushClient {
 public:
  using StatusCallback = std::function<void(PushStatus)>;
  using TokenHook = std::function<void(const std::string& token)>;
  using MessageHook = std::function<void(const PushMessage& message)>;

  virtual ~PushClient() = default;
  // Asynchronous: `done` runs from a later Pump().
  virtual void CheckAndFixPrerequisites(StatusCallback done) = 0;
  virtual void SetTokenReceivedHook(TokenHook hook) = 0;
  virtual void SetMessageReceivedHook(MessageHook hook) = 0;
  // Delivers pending callbacks on the calling (main) thread. Once per frame.
  virtual void Pump() = 0;
};

// This desktop has no push service: the check reports Unavailable and the hooks never run.
class DesktopPushClient : public PushClient {
 public:
  void CheckAndFixPrerequisites(StatusCallback done) override;
  void SetTokenReceivedHook(TokenHook hook) override { tokenHook_ = std::move(hook); }
  void SetMessageReceivedHook(MessageHook hook) override { messageHook_ = std::move(hook); }
  void Pump() override;

 private:
  StatusCallback pending_;
  TokenHook tokenHook_;
  MessageHook messageHook_;
};

}  // namespace platform
