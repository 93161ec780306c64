/*
 * Drives one broker exchange per call: Exchange connects with retries, writes the request with its
 * NUL, enciphers and writes any body, then reads until the broker closes; Ask cuts that reply at
 * its first NUL.
 */
#include "BrokerClient.h"

#include <thread>

#include "MachineId.h"
#include "PipeCipher.h"

namespace leafviewsv_test {

BrokerClient::BrokerClient()
    : pipe_name_(leafviewsv::PipeName(leafviewsv::ComputerNameHex(leafviewsv::ComputerName()))) {}

std::unique_ptr<ipc::PipeConnection> BrokerClient::Connect() const {
  std::string error;
  // 100 tries 50 ms apart give a starting broker about five seconds.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (auto c = ipc::ConnectPipe(leafviewsv::kObjectFamily, pipe_name_, error)) return c;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

Bytes BrokerClient::ReadToEnd(ipc::PipeConnection& c, std::chrono::milliseconds wait) {
  Bytes all;
  const auto deadline = ipc::Clock::now() + wait;
  uint8_t buf[4096];
  size_t got = 0;
  while (c.Read(buf, sizeof buf, got, deadline) == ipc::IoStatus::kOk) all.insert(all.end(), buf, buf + got);
  return all;
}

std::optional<Bytes> BrokerClient::Exchange(std::string_view request, const Bytes* body) const {
  auto c = Connect();
  if (!c) return std::nullopt;
  const std::string text(request);
  // The +1 sends the terminating NUL; a failed write gives an empty reply, not nullopt.
  if (!c->Write(text.c_str(), text.size() + 1)) return Bytes{};
  if (body && !body->empty()) {
    // The request must reach the broker before any body byte.
    Bytes ciphered = *body;
    // Enciphering is the same RC4 operation, done on a copy so the caller's body stays plain.
    if (!leafviewsv::DecipherPipeData(pipe_name_, ciphered.data(), ciphered.size())) return std::nullopt;
    c->Write(ciphered.data(), ciphered.size());
  }
  return ReadToEnd(*c);
}

std::string BrokerClient::Ask(std::string_view request, const Bytes* body) const {
  const std::optional<Bytes> reply = Exchange(request, body);
  if (!reply) return "(no connection)";
  const std::string text(reply->begin(), reply->end());
  return text.substr(0, text.find('\0'));
}

}  // namespace leafviewsv_test
