// Debug texts: what the picker would hand to the system debugger. Nobody
// reads them in normal use; with CERTPICK_DEBUG set they go to standard
// error, and tests catch them with a sink.
#pragma once

#include <functional>
#include <string>

namespace certpick {

void DebugText(const std::string& text);

using DebugSink = std::function<void(const std::string&)>;

// Routes debug texts to `sink` while it lives (tests).
class ScopedDebugSink {
 public:
  explicit ScopedDebugSink(DebugSink sink);
  ~ScopedDebugSink();
  ScopedDebugSink(const ScopedDebugSink&) = delete;
  ScopedDebugSink& operator=(const ScopedDebugSink&) = delete;

 private:
  DebugSink previous_;
};

}  // namespace certpick
