#include "app/events.h"

#include <string>

#include "platform/log.h"

void ReportHandlerFailure(std::string_view what) {
  // One failing receiver must not silence the others, nor escape into the sender.
  platform::Log::Error(std::string("Events: a handler failed during a raise: ") + std::string(what));
}
