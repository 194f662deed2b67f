/*
 * Keeps one pending prerequisite check and answers it from the next Pump.
 */
#include "platform/push_client.h"

namespace platform {

const char* PushStatusName(PushStatus status) {
  switch (status) {
    case PushStatus::Available: return "Available";
    case PushStatus::Unavailable: return "Unavailable";
  }
  return "Unavailable";
}

void DesktopPushClient::CheckAndFixPrerequisites(StatusCallback done) { pending_ = std::move(done); }

void DesktopPushClient::Pump() {
  if (!pending_) return;
  // Cleared before the call, so a check requested inside the callback survives.
  StatusCallback done = std::move(pending_);
  pending_ = nullptr;
  done(PushStatus::Unavailable);
}

}  // namespace platform
