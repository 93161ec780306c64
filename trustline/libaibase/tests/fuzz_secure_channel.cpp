// Feeds arbitrary records to the secured exchange in both roles: handshake
// records to a fresh client and a fresh server, application-data records to
// a client and a server that completed a real handshake with each other.
// A handshake record is taken only in its side's turn, and a decrypted
// record is never longer than its ciphertext.
//
// The server's certificate and key and the client's anchor come from the
// folder SECURE_CHANNEL_FIXTURES names (make_secure_channel_fixtures.sh);
// without it the roles run without them and the handshake stops early.
//
// Input: byte 0 picks the role (bit 0: server), then records, each a 2-byte
// big-endian length and the bytes.
// Below 10,000 inputs a second (about 3,300 on a quiet machine): each input
// makes a fresh side and a copy of one that completed a handshake, and every
// record is also deciphered and its MAC checked as application data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "CLSecureManager.h"

namespace {

ByteString Load(const char* name) {
  const char* folder = std::getenv("SECURE_CHANNEL_FIXTURES");
  if (!folder) return ByteString();
  std::ifstream in(std::string(folder) + "/" + name, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ByteString(bytes.data(), static_cast<int>(bytes.size()));
}

struct Sides {
  ByteString cert = Load("server_cert.der");
  ByteString key = Load("server_key.der");
  ByteString anchor = Load("ca_cert.der");
  std::unique_ptr<CLSecureManager> client, server;  // after the handshake

  Sides() : client(Fresh(false)), server(Fresh(true)) {
    int send = 0;
    client->MakeClientHello();
    server->ProcessHandshake(client->GetOutput(), &send);
    client->ProcessHandshake(server->GetOutput(), &send);
    server->ProcessHandshake(client->GetOutput(), &send);
    client->ProcessHandshake(server->GetOutput(), &send);
  }
  std::unique_ptr<CLSecureManager> Fresh(bool isServer) const {
    std::unique_ptr<CLSecureManager> m(isServer ? new CLSecureManager(&cert, &key) : new CLSecureManager());
    if (!isServer) m->SetTrustAnchor(anchor);
    return m;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Sides sides;
  if (size < 1 || size > 1 << 16) return 0;
  const bool isServer = data[0] & 1;
  std::unique_ptr<CLSecureManager> fresh = sides.Fresh(isServer);
  CLSecureManager done(isServer ? *sides.server : *sides.client);
  // The types each side takes, in order.
  int expected = isServer ? 1 : 2;
  for (size_t at = 1; at + 2 <= size;) {
    const size_t n = static_cast<size_t>(data[at]) << 8 | data[at + 1];
    at += 2;
    if (at + n > size) break;
    const ByteString record(data + at, static_cast<int>(n));
    at += n;
    int send = -1;
    if (fresh->ProcessHandshake(record, &send) == 0) {
      if (n < 7 || record.getBytes()[6] != expected) abort();
      expected += 2;
    } else if (send != -1) {
      abort();  // a refused record leaves the flag alone
    }
    if (done.ParseApplicationData(record) == 0 && done.GetOutput().getLength() + 10 > static_cast<int>(n)) abort();
  }
  return 0;
}
