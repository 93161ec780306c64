// A client of the broker's pipe, as the viewer engine speaks to it: one
// request per connection, its text in a write of its own (ended by a NUL),
// then the body enciphered under the pipe key, then the reply until the
// broker disconnects.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NamedPipe.h"

namespace leafviewsv_test {

using Bytes = std::vector<uint8_t>;

class BrokerClient {
 public:
  // The broker of this machine, or the pipe of that name.
  BrokerClient();
  explicit BrokerClient(std::string pipe_name) : pipe_name_(std::move(pipe_name)) {}

  // Connects, retrying for a while when the broker is just starting; null
  // when it never answers.
  std::unique_ptr<ipc::PipeConnection> Connect() const;

  // The whole reply (empty when the broker closed without one), or nothing
  // when no connection could be made. `body` is enciphered on the way.
  std::optional<Bytes> Exchange(std::string_view request, const Bytes* body = nullptr) const;
  // The text of a text reply (up to its NUL).
  std::string Ask(std::string_view request, const Bytes* body = nullptr) const;

  // Everything the peer sends until it closes, or until `wait` passes.
  static Bytes ReadToEnd(ipc::PipeConnection& c, std::chrono::milliseconds wait = std::chrono::seconds(20));

  const std::string& pipe_name() const { return pipe_name_; }

 private:
  std::string pipe_name_;
};

}  // namespace leafviewsv_test
