/*
 * Sends each debug text to the sink set by the newest live ScopedDebugSink, else to standard error
 * when CERTPICK_DEBUG is set, else nowhere; the mutex guards only the sink variable.
 */
#include "internal/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace certpick {
namespace {

std::mutex g_mutex;
DebugSink g_sink;

}  // namespace

void DebugText(const std::string& text) {
  // The sink is copied under the lock and called outside it, so a sink that itself logs or sets a
  // sink cannot deadlock.
  DebugSink sink;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    sink = g_sink;
  }
  if (sink) {
    sink(text);
    return;
  }
  if (std::getenv("CERTPICK_DEBUG")) std::fputs(text.c_str(), stderr);
}

ScopedDebugSink::ScopedDebugSink(DebugSink sink) {
  std::lock_guard<std::mutex> lock(g_mutex);
  previous_ = std::exchange(g_sink, std::move(sink));
}

// Putting back the saved sink means scoped sinks must end in the reverse of the order they began.
ScopedDebugSink::~ScopedDebugSink() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_sink = std::move(previous_);
}

}  // namespace certpick
