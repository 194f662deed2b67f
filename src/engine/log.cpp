/*
 * Passes each message to the installed sink, or writes it to stderr while that sink is empty.
 */
#include "engine/log.h"

#include <cstdio>
#include <string>
#include <utility>

namespace engine {
namespace {
LogSink& Sink() {
  static LogSink sink;
  return sink;
}
}  // namespace

void Log(LogLevel level, std::string_view message) {
  if (Sink()) {
    Sink()(level, message);
    return;
  }
  const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
  // The view need not end in a zero byte, so its length bounds the print.
  std::fprintf(stderr, "[engine %s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

void SetLogSink(LogSink sink) { Sink() = std::move(sink); }

}  // namespace engine
