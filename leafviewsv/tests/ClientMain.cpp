// leafviewsv_client: speaks to the broker of this machine by hand.
//
//   leafviewsv_client "<request>" [<body file>]
//
// Prints a text reply as it is and a GETDEV reply in hex; a body file is
// enciphered and sent after the request.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "BrokerClient.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: leafviewsv_client \"<request>\" [<body file>]\n");
    return 2;
  }
  leafviewsv_test::Bytes body;
  if (argc == 3) {
    std::ifstream f(argv[2], std::ios::binary);
    if (!f) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 2;
    }
    body.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  const leafviewsv_test::BrokerClient client;
  const auto reply = client.Exchange(argv[1], argc == 3 ? &body : nullptr);
  if (!reply) {
    std::fprintf(stderr, "no broker answers at %s\n", client.pipe_name().c_str());
    return 1;
  }
  const std::string request = argv[1];
  if (request.rfind("GETDEV", 0) == 0) {
    for (uint8_t b : *reply) std::printf("%02x", b);
    std::printf("\n");
  } else {
    const std::string text(reply->begin(), reply->end());
    std::printf("%s\n", text.substr(0, text.find('\0')).c_str());
  }
  return 0;
}
